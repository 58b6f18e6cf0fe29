/*
 * Turns values and pointer positions into a constrained slider value and mirrors it in the anchors
 * of the fill and handle. Drags become a fraction, then a value, and end in SetValue, which
 * notifies listeners after the visuals have moved.
 */
#include "Engine/UI/Slider.h"

#include <cmath>

#include "Engine/UI/RectTransform.h"

namespace engine {

float Slider::Constrain(float v) const {
  // Swapped limits still give a valid range: 10 and 0 clamp to 0..10.
  const float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
  if (std::isnan(v)) v = lo;
  v = Mathf::Clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Constrain(v);
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  const float before = value();
  SetValueWithoutNotify(v);
  if (value_ != before) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  return Mathf::InverseLerp(minValue, maxValue, value());
}

void Slider::SetNormalizedValue(float t) {
  SetValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(t)));
}

void Slider::OnDrag(Vector2 screenPosition) {
  if (!IsInteractable()) return;
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  const Rect r = rt->GetScreenRect();
  // A rectangle without width would divide by zero. With x 100 and width 400, a pointer at 200
  // gives 0.25.
  if (r.width <= 0.f) return;
  SetNormalizedValue((screenPosition.x - r.x) / r.width);
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  if (RectTransform* fill = fillRect.get()) {
    fill->anchorMin = {0.f, 0.f};
    fill->anchorMax = {t, 1.f};
  }
  if (RectTransform* handle = handleRect.get()) {
    handle->anchorMin = {t, 0.f};
    handle->anchorMax = {t, 1.f};
  }
}

}  // namespace engine

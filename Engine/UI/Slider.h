#pragma once
// A horizontal value bar between minValue and maxValue. It keeps its fill rectangle
// (anchored from the left up to the value) and handle (anchored at the value) in line,
// and follows the pointer while pressed.
#include "Engine/Core/Object.h"
#include "Engine/UI/Selectable.h"
#include "Engine/UI/UIEvent.h"

namespace engine {

class Slider : public Selectable {
 public:
  float minValue = 0.f;
  float maxValue = 1.f;
  bool wholeNumbers = false;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  UIEvent<float> onValueChanged;

  Slider() = default;
  Slider(const Slider&) = default;

  // Always within [minValue, maxValue] (rounded when wholeNumbers).
  float value() const { return Constrain(value_); }
  // Raises onValueChanged when the constrained value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  void OnPointerDown(Vector2 screenPosition) override { OnDrag(screenPosition); }
  void OnDrag(Vector2 screenPosition) override;

  void Awake() override { UpdateVisuals(); }

 private:
  float Constrain(float v) const;
  void UpdateVisuals();

  float value_ = 0.f;
};

}  // namespace engine

/*
 * Wraps UI properties as getter and setter pairs for the core tween library. Single numbers are
 * tweened directly, while colours and positions run a 0 to 1 progress and blend from a captured
 * start.
 */
#include "Engine/UI/UITweens.h"

#include <memory>

#include "Engine/UI/Graphic.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Slider.h"

namespace engine {

Tween& UITweens::Fade(Graphic& g, float alpha, float duration) {
  return Tweens::To(
      g, [&g] { return g.color.a; }, [&g](float a) { g.color.a = a; }, alpha, duration);
}

Tween& UITweens::Color(Graphic& g, engine::Color to, float duration) {
  // Tweens progress 0..1 and blend from the colour read when the tween starts.
  auto from = std::make_shared<engine::Color>();
  return Tweens::To(
      g,
      [&g, from] {
        *from = g.color;
        return 0.f;
      },
      [&g, from, to](float t) { g.color = engine::Color::Lerp(*from, to, t); }, 1.f, duration);
}

Tween& UITweens::FillAmount(Image& image, float to, float duration) {
  return Tweens::To(
      image, [&image] { return image.fillAmount(); },
      [&image](float v) { image.SetFillAmount(v); }, to, duration);
}

Tween& UITweens::Value(Slider& slider, float to, float duration) {
  // Goes through SetValue, so listeners hear each change of the constrained value along the way,
  // not just the last.
  return Tweens::To(
      slider, [&slider] { return slider.value(); }, [&slider](float v) { slider.SetValue(v); },
      to, duration);
}

Tween& UITweens::AnchorPos(RectTransform& rect, Vector2 to, float duration) {
  auto from = std::make_shared<Vector2>();
  return Tweens::To(
      rect,
      [&rect, from] {
        *from = rect.anchoredPosition();
        return 0.f;
      },
      [&rect, from, to](float t) {
        // Unclamped blend: from x 20 to 100, progress 0.25 gives 40, and progress above 1 would
        // pass the target.
        rect.SetAnchoredPosition(*from + (to - *from) * t);
      },
      1.f, duration);
}

}  // namespace engine

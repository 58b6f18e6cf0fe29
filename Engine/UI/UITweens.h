#pragma once
// Tweens of UI values on the core tween library; each ends with its target.
#include "Engine/Core/Tween.h"

namespace engine {

class Graphic;
class Image;
class Slider;
class RectTransform;

struct UITweens {
  // The colour's alpha to `alpha`, keeping red, green and blue.
  static Tween& Fade(Graphic& graphic, float alpha, float duration);
  static Tween& Color(Graphic& graphic, engine::Color to, float duration);
  static Tween& FillAmount(Image& image, float to, float duration);
  static Tween& Value(Slider& slider, float to, float duration);
  static Tween& AnchorPos(RectTransform& rect, Vector2 to, float duration);
};

}  // namespace engine

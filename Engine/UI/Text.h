#pragma once
// A text label on a canvas, drawn in its rectangle.
#include <string>

#include "Engine/Render/TextAnchor.h"
#include "Engine/UI/Graphic.h"

namespace engine {

class Text : public Graphic {
 public:
  enum class FontStyle : std::uint8_t { Normal, Bold, Italic, BoldItalic };

  std::string text;
  float fontSize = 36.f;  // canvas units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  FontStyle fontStyle = FontStyle::Normal;
  bool autoSize = false;  // shrink to fit the rectangle
  bool wordWrap = true;

  Text() = default;
  explicit Text(std::string t) : text(std::move(t)) {}
  Text(const Text&) = default;
};

}  // namespace engine

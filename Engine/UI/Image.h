#pragma once
// A picture or flat colour on a canvas; a filled image shows only fillAmount of itself
// (bars, radial timers).
#include <cstdint>
#include <string>

#include "Engine/UI/Graphic.h"

namespace engine {

class Image : public Graphic {
 public:
  enum class Type : std::uint8_t { Simple, Sliced, Tiled, Filled };
  enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  std::string sprite;  // the sprite's name; empty: a flat colour
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;  // left/bottom/top... per method, as the front-end reads it
  bool fillClockwise = true;
  bool preserveAspect = false;

  Image() = default;
  explicit Image(std::string spriteName) : sprite(std::move(spriteName)) {}
  Image(const Image&) = default;

  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1 (NaN counts as 0).
  void SetFillAmount(float amount);

 private:
  float fillAmount_ = 1.f;
};

}  // namespace engine

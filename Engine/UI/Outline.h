#pragma once
// An outline drawn around the Graphic on the same object (cards and labels that the game
// highlights by switching the outline on or off).
#include "Engine/Core/Behaviour.h"

namespace engine {

class Outline : public Behaviour {
 public:
  bool TakesFrameHooks() const override { return false; }
  Color effectColor = Color(0.f, 0.f, 0.f, 0.5f);
  Vector2 effectDistance{1.f, -1.f};  // canvas units
  bool useGraphicAlpha = true;        // the outline fades with its graphic

  Outline() = default;
  Outline(const Outline&) = default;
};

}  // namespace engine

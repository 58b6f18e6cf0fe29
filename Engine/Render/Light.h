/*
 * Holds a light's settings as plain public fields with defaults; it has no logic of its own beyond
 * opting out of the frame hooks.
 */
#pragma once
// A light for the front-end's shading.
#include <cstdint>

#include "Engine/Core/Behaviour.h"

namespace engine {

class Light : public Behaviour {
 public:
  bool TakesFrameHooks() const override { return false; }
  enum class Type : std::uint8_t { Directional, Point, Spot };

  Type type = Type::Directional;
  Color color = Color::white;
  float intensity = 1.f;
  float range = 10.f;
  float spotAngle = 30.f;
  bool shadows = false;

  Light() = default;
  Light(const Light&) = default;
};

}  // namespace engine

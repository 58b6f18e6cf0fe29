#pragma once
// A strip on the runner track whose texture scrolls. Its collider's tag ("greenRay" or
// "redRay") is what the runner reads to speed up or slow down.
#include <memory>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"

namespace engine {
class Material;
}

class SpeedChangerRay : public engine::Behaviour {
 public:
  static constexpr const char* kGreenRayTag = "greenRay";
  static constexpr const char* kRedRayTag = "redRay";
  static constexpr float kScrollSpeed = 0.75f;

  engine::Ref<engine::GameObject> rayObj;
  std::shared_ptr<engine::Material> rayMat;

  SpeedChangerRay() = default;
  SpeedChangerRay(const SpeedChangerRay&) = default;
  ~SpeedChangerRay() override = default;

  void Start() override;
  void Update() override;
};

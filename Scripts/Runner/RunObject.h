#pragma once
// The runner: carries the guns down the track. Here what the start of the runner section
// needs: the gun list, the gun count, the fire switch and the per-frame step.
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Scripts/Utils/SceneSingleton.h"

namespace engine {
class BoxCollider;
}
class Gun;

class RunObject : public engine::Behaviour, public SceneSingleton<RunObject> {
 public:
  static constexpr float kGunSpacing = 0.75f;
  static constexpr float kColliderWidthPerGun = 2.25f;

  engine::Ref<engine::Transform> limitPoint1;
  engine::Ref<engine::Transform> limitPoint2;
  std::vector<engine::Ref<Gun>> guns;
  bool hasDoubleGun = false;
  bool canMove = true;
  engine::Ref<engine::BoxCollider> collider;
  engine::Vector3 moveVector;
  float speedFactor = 1.f;

  RunObject() = default;
  RunObject(const RunObject&) = default;
  ~RunObject() override = default;

  void Move(engine::Vector3 moveVector1) { moveVector = moveVector1; }
  void GunsFireEnabled(bool active);
  void SetGunCount(int gunCount1, bool inStart);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};

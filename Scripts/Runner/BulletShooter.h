#pragma once
// A track structure that catches a bullet and sends it on from each of its ports: the
// caught bullet from the first, new pooled bullets from the others, with the caught one's
// speed, damage, range and material. Busy for a moment after each catch.
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"

namespace engine {
class BoxCollider;
}
class Bullet;

class BulletShooter : public engine::Behaviour {
 public:
  static constexpr float kShootCooldown = 0.025f;
  static constexpr float kPulseGrowth = 0.12f;
  static constexpr float kPulseHalfTime = 0.1f;

  engine::Ref<engine::Transform> porstTr;
  std::vector<engine::Ref<engine::Transform>> shootPorts;
  bool canShoot = true;
  bool canHitAnim = true;
  engine::Ref<engine::BoxCollider> boxCollider;
  engine::Vector3 firstScaleBeforeHit;

  BulletShooter() = default;
  BulletShooter(const BulletShooter&) = default;
  ~BulletShooter() override = default;

  // A bullet has reached the structure; it is the shooter's from now on.
  void Shoot(Bullet* bullet);

  void Awake() override;
  void Start() override;

 private:
  void ReEmit(Bullet& bullet);
  void Pulse();
  engine::Routine IECooldown();
  engine::Routine IEPulseCooldown();
};

#pragma once
// A pooled bullet: flies straight for the firing gun's range, hands the gun's damage to the
// first target it touches, and goes back to the shared pool. Bullets are never destroyed.
#include <memory>
#include <string_view>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"
#include "Scripts/Runner/RoutineSlot.h"

namespace engine {
class Collider;
class Material;
class MeshRenderer;
class Rigidbody;
class TrailRenderer;
}  // namespace engine
class GenericObjectPool;

class Bullet : public engine::Behaviour {
 public:
  // What a contact leaves of the bullet.
  enum class Contact { FliesOn, Consumed, TakenOver };
  // One row of the contact rules: the collider's tag and what a hit does to it. Rows are
  // tried in order and the first whose tag matches applies.
  struct ContactRule {
    std::string_view tag;
    Contact (*apply)(Bullet& bullet, engine::Collider& other);
  };

  engine::Vector3 speedVector;
  float damageBullet = 0.f;
  float fireRangeBullet = 0.f;
  engine::Ref<engine::MeshRenderer> meshRenderer;
  engine::Ref<GenericObjectPool> objectPooler;
  engine::Ref<engine::Rigidbody> rb;
  bool isMove = false;
  engine::Ref<engine::TrailRenderer> trail;
  RoutineSlot lastRoutine;

  Bullet() = default;
  Bullet(const Bullet&) = default;
  ~Bullet() override = default;

  // Launch at `speedVector1` (units per second) with the gun's damage and range.
  void Go(engine::Vector3 speedVector1, float damage, float fireRange, std::shared_ptr<engine::Material> bulletMat);
  // Stop the lifetime, deactivate and park in the pool (once, however many ask).
  void ReturnToPool();
  std::shared_ptr<engine::Material> currentMaterial() const;

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Routine IELifetime(float fireRange);
};

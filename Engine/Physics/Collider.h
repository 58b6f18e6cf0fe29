#pragma once
// The base of box, sphere and capsule colliders: a shape on a GameObject that takes part in
// contacts and queries. Without a Rigidbody on its object or a parent it is static (moving
// its object moves it); it scales with the transform's lossy scale.
#include <memory>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Math.h"
#include "Engine/Physics/Bounds.h"
#include "Engine/Physics/WorldLink.h"

class btCollisionShape;

namespace engine {

class Rigidbody;
class PhysicsWorld;
struct ColliderRecord;

// A Behaviour for its enabled switch: disabling a collider takes it out of the world (and
// ends its contacts with exit callbacks), enabling it puts it back.
class Collider : public Behaviour {
 public:
  bool TakesFrameHooks() const override { return false; }
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 c);
  // A continuous trigger is swept along the path it moved each step, so that it meets
  // every collider it passed, however thin, at any speed (a bullet). Teleports through
  // Rigidbody::SetPosition and returns from a pool are not swept, and two triggers riding
  // bodies meet only where they overlap at a step.
  bool continuous() const { return continuous_; }
  void SetContinuous(bool continuous);

  // The body this collider moves with: a Rigidbody on its object or the nearest parent.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the collider at its transform's current pose.
  Bounds bounds() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The shape at this world scale, with its centre at the origin.
  virtual std::unique_ptr<btCollisionShape> CreateShape(Vector3 lossyScale) const = 0;
  // Half extents of the shape in its own (unrotated) frame at this world scale.
  virtual Vector3 LocalHalfExtents(Vector3 lossyScale) const = 0;
  // Bumped by every setter that changes the shape.
  int shapeVersion() const { return shapeVersion_; }

 protected:
  Collider() = default;
  Collider(const Collider& other)
      : Behaviour(other), isTrigger_(other.isTrigger_), continuous_(other.continuous_), center_(other.center_) {}
  void ShapeChanged() { ++shapeVersion_; }

 private:
  friend class PhysicsWorld;

  bool isTrigger_ = false;
  bool continuous_ = false;
  Vector3 center_;
  int shapeVersion_ = 0;
  WorldLink<ColliderRecord> link_;
};

}  // namespace engine

#pragma once
// The physics world's record of one registered Rigidbody and its Bullet body. Like the
// collider records it lives as long as its component, so that re-enabling a body puts the
// same Bullet body back without rebuilding it. Internal to Engine/Physics.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/Core/Math.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct ColliderRecord;

struct BodyRecord {
  PhysicsWorld* world = nullptr;
  Rigidbody* rigidbody = nullptr;  // cleared when the component dies
  std::uint64_t serial = 0;
  bool registered = true;  // false once the component is gone
  bool active = true;      // the component is enabled: in the world
  bool dirty = false;      // queued for the next topology resolve
  int dirtyIndex = -1;

  std::unique_ptr<btRigidBody> body;
  // Several solid colliders (or one off-centre child) share a compound; an empty one
  // stands in for a body with triggers only.
  std::unique_ptr<btCompoundShape> compound;
  bool inWorld = false;
  bool inBullet = false;  // in Bullet's world as well (a kinematic body of triggers only is not)
  bool shapeDirty = true;  // the Bullet body must be rebuilt before it goes back
  // Attached colliders, enabled or not, in serial order.
  std::vector<ColliderRecord*> solids;
  std::vector<ColliderRecord*> triggers;
  // The enabled solids the Bullet shape was built from; index = child index (nullptr once a
  // record is gone).
  std::vector<ColliderRecord*> built;
  bool hasChildColliders = false;  // some are on other objects than the body's own

  // Bullet body pose = object pose * offset (the centre of a single collider).
  btTransform offset = btTransform::getIdentity();
  bool offsetIsIdentity = true;  // the common case, which skips the products

  // As built into Bullet.
  bool kinematic = false;
  int layer = 0;
  // The transform pose after the world's last write (or read): a difference means that
  // something else moved the object.
  Vector3 lastPosition;
  Quaternion lastRotation;
  bool poseKnown = false;

  bool hasMovePosition = false;
  bool hasMoveRotation = false;
  Vector3 movePosition;
  Quaternion moveRotation;
  // ForceMode::Acceleration torques, turned into a velocity change at the next step.
  btVector3 pendingAngularAcceleration{0, 0, 0};
  // Velocity before the last step, what contacts report (after it the solver has already
  // stopped the impact).
  Vector3 preStepVelocity;
  float dampingDt = -1.f;  // step length the damping was converted for
  std::uint64_t gravityVersion = 0;

  bool live() const { return registered && active; }
};

}  // namespace engine

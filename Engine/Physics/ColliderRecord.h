#pragma once
// The physics world's record of one registered collider: its Bullet shape and, when it is
// static or a trigger, its own Bullet object. Internal to Engine/Physics.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <memory>

#include "Engine/Core/Math.h"

namespace engine {

class Collider;
class PhysicsWorld;
class Transform;
struct BodyRecord;

struct ColliderRecord {
  PhysicsWorld* world = nullptr;
  // Cleared when the component dies, so that a record kept for a pending exit callback
  // never points at freed memory.
  Collider* collider = nullptr;
  std::uint64_t serial = 0;  // registration order: the deterministic id of contact pairs
  bool registered = true;

  BodyRecord* body = nullptr;  // the attached body; nullptr: static
  int childIndex = -1;         // index among the body's solid colliders

  std::unique_ptr<btCollisionShape> shape;
  // Own Bullet object of a static collider or of a trigger (static or on a body).
  std::unique_ptr<btCollisionObject> object;
  bool objectInWorld = false;

  // What the Bullet side was built from (compared every step to notice changes).
  Vector3 scale;
  int shapeVersion = -1;
  bool isTrigger = false;
  int layer = 0;
  Transform* parent = nullptr;
  Vector3 lastPosition;
  Quaternion lastRotation;
  bool poseKnown = false;
  // Pose relative to the body's object (attached colliders only).
  btTransform localPose = btTransform::getIdentity();
};

}  // namespace engine

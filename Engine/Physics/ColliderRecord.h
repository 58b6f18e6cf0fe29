#pragma once
// The physics world's record of one registered collider: its Bullet shape and, when it is
// static or a trigger, its own Bullet object. It lives as long as its component, so that a
// collider switched off and on again (a pooled object) goes back into the world as it was
// built. Internal to Engine/Physics.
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
  bool registered = true;  // false once the component is gone
  bool active = true;      // the component is enabled: in the world
  bool dirty = false;      // queued for the next topology resolve
  int dirtyIndex = -1;     // its slot in that queue

  BodyRecord* body = nullptr;  // the attached body; nullptr: static
  int childIndex = -1;         // index among the body's solid colliders

  std::unique_ptr<btCollisionShape> shape;
  // Own Bullet object of a static collider or of a trigger (static or on a body).
  std::unique_ptr<btCollisionObject> object;
  bool objectInWorld = false;
  enum BuiltAs { Static, Riding } builtAs = Static;  // the flags the object was built with

  int ignoredCount = 0;  // ignored pairs it takes part in
  int touchCount = 0;    // touching pairs it takes part in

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

  // A continuous trigger is swept from its pose after the last step to its pose after this
  // one, so that a step longer than a target is thick cannot jump it.
  bool continuous = false;
  bool sweepKnown = false;
  btTransform sweepFrom = btTransform::getIdentity();

  // A continuous trigger riding a body (a bullet) stays out of Bullet's broadphase: it
  // lives in the world's tree of fliers and looks for what it meets from its own side.
  // The proxy carries its groups and masks for the broadphase filter (never in Bullet).
  btDbvtNode* flierLeaf = nullptr;
  btBroadphaseProxy flierProxy;
  btVector3 flierMin{0, 0, 0}, flierMax{0, 0, 0};  // its box at its current pose
  float flierReach = 0.f;  // moves shorter than this need no sweep
  btVector3 flierTreeCentre{0, 0, 0};  // where its box was when its leaf was last placed

  bool live() const { return registered && active; }
};

}  // namespace engine

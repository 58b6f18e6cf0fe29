#pragma once
// One point where two colliders touch, as seen from the collider that receives the callback.
#include "Engine/Core/Math.h"

namespace engine {

class Collider;

struct ContactPoint {
  Vector3 point;
  // Points from the other collider towards this one (the direction that pushes this apart).
  Vector3 normal;
  // Negative while the two overlap.
  float separation = 0.f;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

}  // namespace engine

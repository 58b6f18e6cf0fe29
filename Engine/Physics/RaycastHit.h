#pragma once
// One hit of a ray cast. The pointers stay valid until the end of the frame.
#include "Engine/Core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the hit collider's attached body, if any
  Transform* transform = nullptr;  // the body's transform, else the collider's
  Vector3 point;
  Vector3 normal;
  float distance = 0.f;
};

}  // namespace engine

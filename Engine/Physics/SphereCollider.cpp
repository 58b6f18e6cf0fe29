/*
 * Turns a radius and a scale into a Bullet sphere: the largest absolute axis scale multiplies the
 * radius, so radius 0.5 at scale (1, -3, 2) gives 1.5, and a floor of 1e-4 keeps the size above
 * zero.
 */
#include "Engine/Physics/SphereCollider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

namespace engine {

void SphereCollider::SetRadius(float r) {
  radius_ = r;
  ShapeChanged();
}

float SphereCollider::ScaledRadius(Vector3 s) const {
  float m = std::fmax(std::fabs(s.x), std::fmax(std::fabs(s.y), std::fabs(s.z)));
  return std::fmax(std::fabs(radius_) * m, 1e-4f);
}

Vector3 SphereCollider::LocalHalfExtents(Vector3 s) const {
  float r = ScaledRadius(s);
  return {r, r, r};
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(Vector3 s) const {
  return std::make_unique<btSphereShape>(ScaledRadius(s));
}

}  // namespace engine

/*
 * Turns radius, height and axis into a Bullet capsule at a given world scale. CreateShape and
 * LocalHalfExtents both build on ScaledRadius and ScaledHalfSegment, so the shape and its extents
 * agree, while the setters only store a value and bump the shape version.
 */
#include "Engine/Physics/CapsuleCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace engine {

void CapsuleCollider::SetRadius(float r) {
  radius_ = r;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
  height_ = h;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  direction_ = std::clamp(axis, 0, 2);
  ShapeChanged();
}

float CapsuleCollider::ScaledRadius(Vector3 s) const {
  int a = std::clamp(direction_, 0, 2);
  // The caps must stay round, so the larger cross-axis scale wins: direction 1, radius 0.5 and
  // scale (2, 1, 3) give 1.5.
  float m = std::fmax(std::fabs(s[(a + 1) % 3]), std::fabs(s[(a + 2) % 3]));
  return std::fmax(std::fabs(radius_) * m, 1e-4f);
}

float CapsuleCollider::ScaledHalfSegment(Vector3 s) const {
  int a = std::clamp(direction_, 0, 2);
  float h = std::fabs(height_ * s[a]);
  // A capsule shorter than its diameter is a sphere.
  return std::fmax(h * 0.5f - ScaledRadius(s), 0.f);
}

Vector3 CapsuleCollider::LocalHalfExtents(Vector3 s) const {
  float r = ScaledRadius(s);
  Vector3 h{r, r, r};
  h[std::clamp(direction_, 0, 2)] += ScaledHalfSegment(s);
  return h;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(Vector3 s) const {
  float r = ScaledRadius(s);
  // Bullet's length excludes the caps: radius 0.5 and height 2 at scale 1 pass 1.
  float len = ScaledHalfSegment(s) * 2.f;
  switch (std::clamp(direction_, 0, 2)) {
    case 0:
      return std::make_unique<btCapsuleShapeX>(r, len);
    case 2:
      return std::make_unique<btCapsuleShapeZ>(r, len);
    default:
      return std::make_unique<btCapsuleShape>(r, len);
  }
}

}  // namespace engine

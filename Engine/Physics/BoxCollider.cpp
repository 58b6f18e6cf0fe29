#include "Engine/Physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

namespace engine {
namespace {
// Bullet cannot collide flat boxes; keep every side at least this thick.
constexpr float kMinHalfExtent = 1e-4f;
}  // namespace

void BoxCollider::SetSize(Vector3 s) {
  size_ = s;
  ShapeChanged();
}

Vector3 BoxCollider::LocalHalfExtents(Vector3 scale) const {
  return {std::fmax(std::fabs(size_.x * scale.x) * 0.5f, kMinHalfExtent),
          std::fmax(std::fabs(size_.y * scale.y) * 0.5f, kMinHalfExtent),
          std::fmax(std::fabs(size_.z * scale.z) * 0.5f, kMinHalfExtent)};
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(Vector3 scale) const {
  Vector3 h = LocalHalfExtents(scale);
  // Bullet shrinks the margin of thin boxes itself, so the outer size stays exact.
  return std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
}

}  // namespace engine

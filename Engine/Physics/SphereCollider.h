#pragma once
// A sphere collider; the radius scales with the largest axis of the lossy scale.
#include "Engine/Physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  SphereCollider() = default;
  explicit SphereCollider(float radius) : radius_(radius) {}

  float radius() const { return radius_; }
  void SetRadius(float r);

  std::unique_ptr<btCollisionShape> CreateShape(Vector3 lossyScale) const override;
  Vector3 LocalHalfExtents(Vector3 lossyScale) const override;
  float ScaledRadius(Vector3 lossyScale) const;

 private:
  float radius_ = 0.5f;
};

}  // namespace engine

#pragma once
// A capsule collider along one local axis (direction 0 = x, 1 = y, 2 = z); height is the
// full length including both caps.
#include "Engine/Physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() = default;
  CapsuleCollider(float radius, float height, int direction = 1)
      : radius_(radius), height_(height), direction_(direction) {}

  float radius() const { return radius_; }
  void SetRadius(float r);
  float height() const { return height_; }
  void SetHeight(float h);
  int direction() const { return direction_; }
  void SetDirection(int axis);  // clamped to 0..2

  std::unique_ptr<btCollisionShape> CreateShape(Vector3 lossyScale) const override;
  Vector3 LocalHalfExtents(Vector3 lossyScale) const override;
  // Radius and half the length of the central segment at this world scale.
  float ScaledRadius(Vector3 lossyScale) const;
  float ScaledHalfSegment(Vector3 lossyScale) const;

 private:
  float radius_ = 0.5f;
  float height_ = 2.f;
  int direction_ = 1;
};

}  // namespace engine

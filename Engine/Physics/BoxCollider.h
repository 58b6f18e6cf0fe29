#pragma once
// A box collider: centre and size in the object's local space.
#include "Engine/Physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  BoxCollider() = default;
  explicit BoxCollider(Vector3 size) : size_(size) {}

  Vector3 size() const { return size_; }
  void SetSize(Vector3 s);

  std::unique_ptr<btCollisionShape> CreateShape(Vector3 lossyScale) const override;
  Vector3 LocalHalfExtents(Vector3 lossyScale) const override;

 private:
  Vector3 size_ = Vector3::one;
};

}  // namespace engine

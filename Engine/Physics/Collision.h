#pragma once
// What OnCollisionEnter/OnCollisionExit tell a behaviour about the other side of a contact.
// Valid for the duration of the callback only.
#include <array>
#include <span>

#include "Engine/Core/Math.h"
#include "Engine/Physics/ContactPoint.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

class Collision {
 public:
  static constexpr int kMaxContacts = 4;

  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // its attached body, nullptr for a static collider
  GameObject* gameObject = nullptr;  // the other collider's object
  Transform* transform = nullptr;  // the body's transform, else the collider's
  // Velocity of the other side minus velocity of this side, at the moment of the event.
  Vector3 relativeVelocity;

  // Exits carry no contact points.
  int contactCount() const { return count_; }
  const ContactPoint& GetContact(int index) const { return points_[index]; }
  std::span<const ContactPoint> contacts() const { return {points_.data(), static_cast<size_t>(count_)}; }

 private:
  friend class PhysicsWorld;
  std::array<ContactPoint, kMaxContacts> points_{};
  int count_ = 0;
};

}  // namespace engine

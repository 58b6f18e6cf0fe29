#pragma once
// Position, rotation and scale of a GameObject in its parent's space, with the hierarchy.
// World poses are cached and recomputed only after a change up the chain (physics reads
// them every fixed step).
#include <string_view>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

namespace engine {

class Transform : public Object {
 public:
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const { return parent_; }
  Transform& root();
  // Keeping the world pose by default, like the engine the game targets.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  // nullptr when out of range.
  Transform* GetChild(int index) const;
  // "A/B/C": a direct child named A, its child B, ... nullptr when missing. Inactive
  // children are found too.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& other) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  void DetachChildren();

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p);
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q);
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s);
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  void SetPositionAndRotation(Vector3 p, Quaternion q);
  // The world scale, ignoring skew from rotated non-uniform parents.
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3::forward; }
  Vector3 right() const { return rotation() * Vector3::right; }
  Vector3 up() const { return rotation() * Vector3::up; }
  void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const;
  Vector3 TransformVector(Vector3 local) const;
  void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up);
  void LookAt(const Transform& target, Vector3 worldUp = Vector3::up) {
    LookAt(target.position(), worldUp);
  }
  enum class Space { World, Self };
  // Moves by `delta` in local axes (Self, the default) or world axes.
  void Translate(Vector3 delta, Space space = Space::Self);
  void Rotate(Vector3 eulerDegrees, Space space = Space::Self);

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

  const std::vector<Transform*>& children() const { return children_; }

 private:
  friend class GameObject;
  friend class Engine;
  friend class RectTransform;  // keeps rectangle_
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  void MarkDirty();
  void UpdateWorld() const;
  void RemoveChild(Transform* child);

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  // The object's UI rectangle while it is enabled, so that the UI's per-frame walks find
  // it without searching the components.
  Component* rectangle_ = nullptr;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one;

  mutable bool dirty_ = true;
  // Bumped whenever the world pose is recomputed, so that caches of it know when to redo.
  mutable std::uint32_t worldVersion_ = 0;
  mutable Matrix4x4 world_;
  mutable Quaternion worldRotation_;
  mutable Vector3 worldScale_ = Vector3::one;
};

}  // namespace engine

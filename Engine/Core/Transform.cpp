/*
 * Keeps the parent/child links and turns local poses into world poses on demand. The local values
 * are the source of truth: world setters convert into the parent's space and store the result
 * there. A change marks the transform and its subtree dirty, and the next world read goes through
 * UpdateWorld(), which refreshes dirty ancestors first and then combines the parent's world pose
 * with the local one. Links change on both sides at once in SetParent(), which also tells the
 * engine about the object's earlier active state.
 */
#include "Engine/Core/Transform.h"

#include <algorithm>

#include "Engine/Core/Engine.h"
#include "Engine/Core/EngineInternals.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"

namespace engine {

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

// Takes the first child that matches each part and never backtracks: with two children named A,
// "A/B" fails if only the second has a B. An empty path gives nullptr rather than this transform,
// and a trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (const Transform* c : cur->children_) {
      if (c->gameObject().name == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return cur == this ? nullptr : const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &other) return true;
  }
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& v = parent_->children_;
  // The index counts positions after the removal. Moving A in [A, B, C] to 5 leaves [B, C], clamps
  // 5 to 2 and gives [B, C, A]. World poses don't depend on the order, so nothing is marked dirty.
  v.erase(std::find(v.begin(), v.end(), this));
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// SetParent() removes the child from children_, which is what ends the loop; a range-for would be
// invalidated by it.
void Transform::DetachChildren() {
  while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

// Unlinks the parent's side only; SetParent() updates the child's parent_.
void Transform::RemoveChild(Transform* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // IsChildOf() also counts the transform itself, so this rejects self-parenting too. A cycle
  // would make the walks up parent_ endless.
  if (newParent && newParent->IsChildOf(*this)) {
    Log::Error("SetParent: \"" + owner_->name + "\" cannot become a child of its own descendant");
    return;
  }
  // World pose and active state both depend on the old parent, so they must be read before the
  // links change.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  bool wasActive = owner_->activeInHierarchy();

  if (parent_) parent_->RemoveChild(this);
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  MarkDirty();

  if (worldPositionStays) {
    if (parent_) {
      localPosition_ = parent_->InverseTransformPoint(worldPos);
      localRotation_ = (Quaternion::Inverse(parent_->rotation()) * worldRot).normalized();
      Vector3 ps = parent_->lossyScale();
      // Undoes the parent's scale per axis: world 6 under a parent of 2 gives local 3. A flattened
      // parent axis has no answer, so it gets 0 instead of a division by zero.
      localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0.f, ps.y != 0 ? worldScale.y / ps.y : 0.f,
                     ps.z != 0 ? worldScale.z / ps.z : 0.f};
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
    MarkDirty();
  }
  if (Engine* e = Engine::CurrentOrNull()) EngineInternals::OnActiveChanged(*e, *owner_, wasActive);
}

void Transform::MarkDirty() {
  // Stopping here relies on an invariant: below a dirty transform everything is dirty already.
  // UpdateWorld() keeps it by cleaning the parent before the child, so code that clears dirty_ in
  // another order would leave descendants with stale poses.
  if (dirty_) return;
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
  if (!dirty_) return;
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  if (parent_) {
    parent_->UpdateWorld();
    world_ = parent_->world_ * local;
    worldRotation_ = (parent_->worldRotation_ * localRotation_).normalized();
    // Scales multiply per axis, without regard to the rotation between them; only world_ carries
    // the skew.
    worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  ++worldVersion_;
  dirty_ = false;
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(Quaternion q) {
  localRotation_ = q.normalized();
  MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  MarkDirty();
}

Vector3 Transform::position() const {
  UpdateWorld();
  return world_.GetPosition();
}

void Transform::SetPosition(Vector3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  MarkDirty();
}

Quaternion Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}

void Transform::SetRotation(Quaternion q) {
  localRotation_ =
      parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).normalized() : q.normalized();
  MarkDirty();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::lossyScale() const {
  UpdateWorld();
  return worldScale_;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  UpdateWorld();
  return world_;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  return localToWorldMatrix().MultiplyPoint3x4(local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  return localToWorldMatrix().inverse().MultiplyPoint3x4(world);
}

// Uses the rotation alone, so the length is kept whatever the scale. TransformVector() goes
// through the matrix and does apply scale, but no translation.
Vector3 Transform::InverseTransformDirection(Vector3 world) const {
  return Quaternion::Inverse(rotation()) * world;
}

Vector3 Transform::TransformVector(Vector3 local) const {
  return localToWorldMatrix().MultiplyVector(local);
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
  Vector3 dir = worldPoint - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (dir.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::Translate(Vector3 delta, Space space) {
  // Self turns delta by the rotation but doesn't scale it, so the distance is in world units
  // either way.
  SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 euler, Space space) {
  Quaternion r = Quaternion::Euler(euler);
  if (space == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the world case multiplies on the
    // left to turn about the world's.
    SetLocalRotation(localRotation_ * r);
  } else {
    SetRotation(r * rotation());
  }
}

}  // namespace engine

/*
 * Ties a collider component to the physics world: enabling it hands it to the current world, and
 * trigger, continuous and disable changes are passed on only while link_ holds a record. Shape
 * edits just bump a version, which the world has to compare to notice them.
 */
#include "Engine/Physics/Collider.h"

#include <cmath>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/BodyRecord.h"
#include "Engine/Physics/ColliderRecord.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"

namespace engine {

Collider::~Collider() {
  if (link_.world) link_.world->ForgetCollider(*this);
}

void Collider::SetIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  if (link_.record) link_.world->ColliderTopologyChanged(*this);
}

void Collider::SetContinuous(bool continuous) {
  continuous_ = continuous;
  if (link_.record) link_.world->SetContinuous(*this, continuous);
}

void Collider::SetCenter(Vector3 c) {
  center_ = c;
  ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  // A live record already knows its body; otherwise, as for a static or disabled collider, the
  // parents are searched.
  if (link_.record && link_.record->live() && link_.record->body) return link_.record->body->rigidbody;
  return GetComponentInParent<Rigidbody>();
}

Bounds Collider::bounds() const {
  const Transform& t = transform();
  const Vector3 scale = t.lossyScale();
  const Quaternion q = t.rotation();
  // The centre is local, so it is scaled before it is rotated.
  const Vector3 c = t.position() + q * Vector3::Scale(center_, scale);
  const Vector3 h = LocalHalfExtents(scale);
  const Vector3 ax = q * Vector3::right, ay = q * Vector3::up, az = q * Vector3::forward;
  Vector3 e;
  for (int i = 0; i < 3; ++i) {
    // Sums each rotated half axis's reach along world axis i: half extents (2, 1, 1) turned 90
    // degrees about z give (1, 2, 1).
    e[i] = std::fabs(ax[i]) * h.x + std::fabs(ay[i]) * h.y + std::fabs(az[i]) * h.z;
  }
  Bounds b;
  b.center = c;
  b.extents = e;
  return b;
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) {
    link_.world = w;
    w->AddCollider(*this);
  }
}

void Collider::OnDisable() {
  if (link_.record) link_.world->RemoveCollider(*this);
}

void Collider::OnDestroy() {
  if (link_.record) link_.world->RemoveCollider(*this);
}

}  // namespace engine

/*
 * Turns calls on a body component into work on its Bullet body, which the physics world owns
 * through a record reached by `link_`. Enabling the component registers it with the running world;
 * without a usable Bullet body, velocities are kept in the component's own fields and poses go to
 * the transform. Velocity and force calls fetch the body through the world, so it is built on
 * demand, while changes to mass, constraints or kind are only reported to the world. Some settings
 * instead leave a mark or a target on the record for later use.
 */
#include "Engine/Physics/Rigidbody.h"

#include <algorithm>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/BodyRecord.h"
#include "Engine/Physics/PhysicsWorld.h"

namespace engine {
namespace {
btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
}  // namespace

Rigidbody::~Rigidbody() {
  // Tests the world rather than the record, unlike the disable path, so the world hears of the
  // freeing once the component has ever been enabled in one.
  if (link_.world) link_.world->ForgetRigidbody(*this);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) {
    link_.world = w;
    w->AddRigidbody(*this);
  }
}

void Rigidbody::OnDisable() {
  if (link_.record) link_.world->RemoveRigidbody(*this);
}

void Rigidbody::OnDestroy() {
  if (link_.record) link_.world->RemoveRigidbody(*this);
}

void Rigidbody::SetMass(float mass) {
  mass_ = std::max(mass, 1e-7f);
  if (link_.record) link_.world->RigidbodyChanged(*this);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  if (link_.record) link_.world->RigidbodyChanged(*this);
}

void Rigidbody::SetUseGravity(bool use) {
  if (use == useGravity_) return;
  useGravity_ = use;
  // The world's gravity counter starts at 1, so a stamp of 0 marks this body's gravity as out of
  // date.
  if (link_.record) link_.record->gravityVersion = 0;
}

void Rigidbody::SetDrag(float drag) {
  drag_ = std::max(drag, 0.f);
  // No real step has a negative length, so -1 marks the damping worked out for an earlier step
  // length as stale.
  if (link_.record) link_.record->dampingDt = -1.f;
}

void Rigidbody::SetAngularDrag(float drag) {
  angularDrag_ = std::max(drag, 0.f);
  if (link_.record) link_.record->dampingDt = -1.f;
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  constraints_ = c;
  if (link_.record) link_.world->RigidbodyChanged(*this);
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
  if (mode == ccd_) return;
  ccd_ = mode;
  if (link_.record) link_.world->RigidbodyChanged(*this);
}

// The getters see pending changes applied (a body switched to kinematic reads at rest).
const btRigidBody* Rigidbody::LiveBody() const {
  if (!link_.record || !link_.record->active) return nullptr;
  // BodyFor takes a non-const component, hence the cast; an active record whose body is not built
  // yet yields null, and the getters then return the stored velocities.
  if (link_.record->shapeDirty && link_.record->body) return link_.world->BodyFor(const_cast<Rigidbody&>(*this));
  return link_.record->body.get();
}

Vector3 Rigidbody::velocity() const {
  if (const btRigidBody* body = LiveBody()) return FromBt(body->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(Vector3 v) {
  btRigidBody* body = link_.record ? link_.world->BodyFor(*this) : nullptr;
  if (!body) {
    velocity_ = v;
    return;
  }
  if (isKinematic_) return;
  // Setting a velocity does not apply Bullet's axis factors, so it is done here: with a linear
  // factor of 0 on y, (3, 4, 0) becomes (3, 0, 0).
  body->setLinearVelocity(ToBt(v) * body->getLinearFactor());
  body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
  if (const btRigidBody* body = LiveBody()) return FromBt(body->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  btRigidBody* body = link_.record ? link_.world->BodyFor(*this) : nullptr;
  if (!body) {
    angularVelocity_ = w;
    return;
  }
  if (isKinematic_) return;
  body->setAngularVelocity(ToBt(w) * body->getAngularFactor());
  body->activate(true);
}

Vector3 Rigidbody::position() const {
  if (link_.record && link_.record->active && link_.record->body) {
    // The Bullet pose is the object's pose times `offset`, so the inverse on the right recovers
    // the object's pose.
    const btTransform pose = link_.record->body->getWorldTransform() * link_.record->offset.inverse();
    return FromBt(pose.getOrigin());
  }
  return transform().position();
}

Quaternion Rigidbody::rotation() const {
  if (link_.record && link_.record->active && link_.record->body) {
    const btQuaternion q = link_.record->body->getWorldTransform().getRotation();
    return {q.x(), q.y(), q.z(), q.w()};
  }
  return transform().rotation();
}

void Rigidbody::SetPosition(Vector3 p) {
  if (link_.record) {
    link_.world->Teleport(*this, &p, nullptr);
  } else {
    transform().SetPosition(p);
  }
}

void Rigidbody::SetRotation(Quaternion q) {
  if (link_.record) {
    link_.world->Teleport(*this, nullptr, &q);
  } else {
    transform().SetRotation(q);
  }
}

void Rigidbody::MovePosition(Vector3 p) {
  if (!link_.record || !link_.record->active) {
    transform().SetPosition(p);
    return;
  }
  // Only a target is stored, so a later call before it is consumed replaces the earlier one.
  link_.record->hasMovePosition = true;
  link_.record->movePosition = p;
}

void Rigidbody::MoveRotation(Quaternion q) {
  if (!link_.record || !link_.record->active) {
    transform().SetRotation(q);
    return;
  }
  link_.record->hasMoveRotation = true;
  link_.record->moveRotation = q;
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  btRigidBody* body = link_.record ? link_.world->BodyFor(*this) : nullptr;
  if (!body || isKinematic_) return;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      body->applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Bullet divides by mass again: an acceleration of 10 on mass 2 is passed as force 20.
      body->applyCentralForce(f * mass_);
      break;
    case ForceMode::Impulse:
      body->applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      // Bypasses mass, and needs the axis factor by hand because only the force and impulse calls
      // apply it themselves.
      body->setLinearVelocity(body->getLinearVelocity() + f * body->getLinearFactor());
      break;
  }
  body->activate(true);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  btRigidBody* body = link_.record ? link_.world->BodyFor(*this) : nullptr;
  if (!body || isKinematic_) return;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force:
      body->applyTorque(t);
      break;
    case ForceMode::Acceleration:
      // Turning this into a torque takes the inertia tensor, not just `mass_`, so it is summed on
      // the record instead.
      link_.record->pendingAngularAcceleration += t;
      break;
    case ForceMode::Impulse:
      body->applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      body->setAngularVelocity(body->getAngularVelocity() + t * body->getAngularFactor());
      break;
  }
  body->activate(true);
}

void Rigidbody::AddExplosionForce(float force, Vector3 centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
  btRigidBody* body = link_.record ? link_.world->BodyFor(*this) : nullptr;
  if (!body || isKinematic_) return;
  const Vector3 com = FromBt(body->getCenterOfMassPosition());
  // Distance to the body's surface box, so a large body next to the blast gets it all.
  btVector3 mn, mx;
  body->getAabb(mn, mx);
  Vector3 closest = com;
  // An inverted box would make std::clamp undefined; the centre of mass then stands in. A blast
  // centre inside the box gives distance 0, hence full strength.
  if (mn.x() <= mx.x() && mn.y() <= mx.y() && mn.z() <= mx.z()) {
    closest = {std::clamp(centre.x, mn.x(), mx.x()), std::clamp(centre.y, mn.y(), mx.y()),
               std::clamp(centre.z, mn.z(), mx.z())};
  }
  const float distance = (closest - centre).magnitude();
  float falloff = 1.f;
  // With radius 10 and a surface 4 away, falloff is 0.6, so force 100 acts as 60. A radius of zero
  // or less disables both falloff and cutoff.
  if (radius > 0.f) {
    if (distance >= radius) return;
    falloff = 1.f - distance / radius;
  }
  // Only the direction uses the shifted centre: a blast at the origin with modifier 2 pushes a
  // body at (4, 0, 0) along (4, 2, 0), normalized.
  const Vector3 shifted = centre - Vector3(0.f, upwardsModifier, 0.f);
  Vector3 dir = (com - shifted).normalized();
  if (dir.sqrMagnitude() == 0.f) dir = Vector3::up;
  AddForce(dir * (force * falloff), mode);
}

void Rigidbody::Sleep() {
  btRigidBody* body = link_.record ? link_.world->BodyFor(*this) : nullptr;
  if (!body || isKinematic_) return;
  // Velocities are cleared first, so a later wake does not resume the old motion.
  body->setLinearVelocity(btVector3(0, 0, 0));
  body->setAngularVelocity(btVector3(0, 0, 0));
  body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  btRigidBody* body = link_.record ? link_.world->BodyFor(*this) : nullptr;
  // Forcing matters for kinematic bodies, which Bullet's activate otherwise skips.
  if (body) body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  if (!link_.record || !link_.record->active || !link_.record->body) return false;
  return link_.record->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine

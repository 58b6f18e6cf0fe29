#include "Engine/Physics/PhysicsWorld.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/BodyRecord.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/ColliderRecord.h"
#include "Engine/Physics/Rigidbody.h"

namespace engine {
namespace {

constexpr int kColliderObject = 1;
constexpr int kBodyObject = 2;
// Ray casts with an infinite reach end this far away (Bullet needs a finite segment).
constexpr float kMaxRayLength = 1e5f;
constexpr float kDefaultFriction = 0.6f;

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform Pose(Vector3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }

// Exact comparison: any change made by someone else must be noticed, and a pose the world
// wrote itself must not be.
bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Same(Quaternion a, Quaternion b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

btTransform CentreOffset(const Collider& c, Vector3 scale) {
  return btTransform(btQuaternion::getIdentity(), ToBt(Vector3::Scale(c.center(), scale)));
}

btTransform ObjectPose(const Transform& t) { return Pose(t.position(), t.rotation()); }

template <class T>
T* FindBySerial(const std::vector<std::unique_ptr<T>>& list, std::uint64_t serial) {
  auto it = std::lower_bound(list.begin(), list.end(), serial,
                             [](const std::unique_ptr<T>& r, std::uint64_t s) { return r->serial < s; });
  return it != list.end() && (*it)->serial == serial ? it->get() : nullptr;
}

template <class T>
std::unique_ptr<T> TakeBySerial(std::vector<std::unique_ptr<T>>& list, std::uint64_t serial) {
  auto it = std::lower_bound(list.begin(), list.end(), serial,
                             [](const std::unique_ptr<T>& r, std::uint64_t s) { return r->serial < s; });
  if (it == list.end() || (*it)->serial != serial) return nullptr;
  std::unique_ptr<T> out = std::move(*it);
  list.erase(it);
  return out;
}

void InsertBySerial(std::vector<ColliderRecord*>& list, ColliderRecord* r) {
  auto it = std::lower_bound(list.begin(), list.end(), r->serial,
                             [](const ColliderRecord* x, std::uint64_t s) { return x->serial < s; });
  list.insert(it, r);
}

void Erase(std::vector<ColliderRecord*>& list, ColliderRecord* r) {
  list.erase(std::remove(list.begin(), list.end(), r), list.end());
}

}  // namespace

// Decides which pairs of Bullet objects the broadphase keeps: layer matrix, ignored pairs
// and the contact rules (nothing between two static colliders, nothing between solids
// unless one of them is dynamic).
class PhysicsWorld::BroadphaseFilter : public btOverlapFilterCallback {
 public:
  explicit BroadphaseFilter(const PhysicsWorld& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return world_.ObjectsMayInteract(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                     static_cast<const btCollisionObject*>(p1->m_clientObject));
  }

 private:
  const PhysicsWorld& world_;
};

PhysicsWorld::PhysicsWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get())),
      filter_(std::make_unique<BroadphaseFilter>(*this)) {
  world_->setGravity(ToBt(gravity_));
  // Only moving objects need their boxes refreshed; the world refreshes the ones it moves.
  world_->setForceUpdateAllAabbs(false);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  layerCollides_.fill(0xFFFFFFFFu);
  gCompoundChildShapePairCallback = &PhysicsWorld::ChildPairAllowed;
  gCompoundCompoundChildShapePairCallback = &PhysicsWorld::ChildPairAllowed;
  dbvtStack_.reserve(128);
}

PhysicsWorld::~PhysicsWorld() {
  // Components may outlive the world (the engine frees systems before objects in some
  // paths): unlink them so that they do not call back.
  for (auto& r : colliders_) {
    if (r->collider) r->collider->link_.record = nullptr;
    if (r->object && r->objectInWorld) world_->removeCollisionObject(r->object.get());
  }
  for (auto& b : bodies_) {
    if (b->rigidbody) b->rigidbody->link_.record = nullptr;
    if (b->body && b->inWorld) world_->removeRigidBody(b->body.get());
  }
  for (auto& r : deadColliders_) {
    if (r->object && r->objectInWorld) world_->removeCollisionObject(r->object.get());
  }
  for (auto& b : deadBodies_) {
    if (b->body && b->inWorld) world_->removeRigidBody(b->body.get());
  }
  bodies_.clear();
  deadBodies_.clear();
  colliders_.clear();
  deadColliders_.clear();
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
  if (auto* w = engine.GetSystem<PhysicsWorld>()) return *w;
  return *engine.AddSystem(std::make_unique<PhysicsWorld>());
}

PhysicsWorld* PhysicsWorld::Current() {
  Engine* e = Engine::CurrentOrNull();
  return e ? &Of(*e) : nullptr;
}

bool PhysicsWorld::ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
  auto* r0 = static_cast<const ColliderRecord*>(s0->getUserPointer());
  auto* r1 = static_cast<const ColliderRecord*>(s1->getUserPointer());
  if (!r0 || !r1 || !r0->world) return true;
  return r0->world->CollidersMayInteract(*r0, *r1);
}

// --- settings ---------------------------------------------------------------------------

void PhysicsWorld::SetGravity(Vector3 g) {
  gravity_ = g;
  ++gravityVersion_;
  world_->setGravity(ToBt(g));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  const bool before = GetIgnoreLayerCollision(a, b);
  if (before == ignore) return;
  if (ignore) {
    layerCollides_[a] &= ~(1u << b);
    layerCollides_[b] &= ~(1u << a);
  } else {
    layerCollides_[a] |= 1u << b;
    layerCollides_[b] |= 1u << a;
  }
  // Pairs already in the broadphase were admitted under the old matrix.
  for (auto& r : colliders_) {
    if (r->layer != a && r->layer != b) continue;
    if (r->object && r->objectInWorld) RefreshPairs(r->object.get());
    if (r->body && r->body->inWorld && !r->isTrigger) RefreshPairs(r->body->body.get());
  }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return (layerCollides_[a] & (1u << b)) == 0;
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  ColliderRecord* ra = a.link_.record;
  ColliderRecord* rb = b.link_.record;
  if (!ra || !rb) {
    Log::Warning("Physics.IgnoreCollision needs two enabled colliders on active objects");
    return;
  }
  auto key = std::minmax(ra->serial, rb->serial);
  std::pair<std::uint64_t, std::uint64_t> k{key.first, key.second};
  auto it = std::lower_bound(ignoredPairs_.begin(), ignoredPairs_.end(), k);
  const bool present = it != ignoredPairs_.end() && *it == k;
  if (present == ignore) return;
  if (ignore) {
    ignoredPairs_.insert(it, k);
  } else {
    ignoredPairs_.erase(it);
  }
  if (topologyDirty_) ResolveTopology();
  for (ColliderRecord* r : {ra, rb}) {
    if (r->object && r->objectInWorld) RefreshPairs(r->object.get());
    if (r->body && r->body->inWorld && !r->isTrigger) RefreshPairs(r->body->body.get());
  }
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
  const ColliderRecord* ra = a.link_.record;
  const ColliderRecord* rb = b.link_.record;
  if (!ra || !rb) return false;
  auto key = std::minmax(ra->serial, rb->serial);
  return std::binary_search(ignoredPairs_.begin(), ignoredPairs_.end(),
                            std::pair<std::uint64_t, std::uint64_t>{key.first, key.second});
}

// --- filtering --------------------------------------------------------------------------

bool PhysicsWorld::CollidersMayInteract(const ColliderRecord& a, const ColliderRecord& b) const {
  if ((layerCollides_[a.layer & 31] & (1u << (b.layer & 31))) == 0) return false;
  if (ignoredPairs_.empty()) return true;
  auto key = std::minmax(a.serial, b.serial);
  return !std::binary_search(ignoredPairs_.begin(), ignoredPairs_.end(),
                             std::pair<std::uint64_t, std::uint64_t>{key.first, key.second});
}

BodyRecord* PhysicsWorld::BodyOf(const btCollisionObject* obj) const {
  if (obj->getUserIndex() == kBodyObject) return static_cast<BodyRecord*>(obj->getUserPointer());
  if (obj->getUserIndex() == kColliderObject)
    return static_cast<ColliderRecord*>(obj->getUserPointer())->body;
  return nullptr;
}

bool PhysicsWorld::ObjectsMayInteract(const btCollisionObject* a, const btCollisionObject* b) const {
  const int ka = a->getUserIndex(), kb = b->getUserIndex();
  if ((ka != kColliderObject && ka != kBodyObject) || (kb != kColliderObject && kb != kBodyObject))
    return false;
  BodyRecord* ba = BodyOf(a);
  BodyRecord* bb = BodyOf(b);
  if (!ba && !bb) return false;  // static against static
  if (ba == bb) return false;    // parts of one body
  const bool trigA = ka == kColliderObject && static_cast<ColliderRecord*>(a->getUserPointer())->isTrigger;
  const bool trigB = kb == kColliderObject && static_cast<ColliderRecord*>(b->getUserPointer())->isTrigger;
  const bool dynA = ba && !ba->kinematic;
  const bool dynB = bb && !bb->kinematic;
  if (!trigA && !trigB && !dynA && !dynB) return false;

  auto forEach = [](const btCollisionObject* o, int kind, auto&& fn) {
    if (kind == kColliderObject) return fn(*static_cast<ColliderRecord*>(o->getUserPointer()));
    for (ColliderRecord* r : static_cast<BodyRecord*>(o->getUserPointer())->solids) {
      if (fn(*r)) return true;
    }
    return false;
  };
  return forEach(a, ka, [&](const ColliderRecord& ra) {
    return forEach(b, kb, [&](const ColliderRecord& rb) { return CollidersMayInteract(ra, rb); });
  });
}

ColliderRecord* PhysicsWorld::RecordOf(const btCollisionObject* obj, int childIndex) const {
  if (obj->getUserIndex() == kColliderObject) return static_cast<ColliderRecord*>(obj->getUserPointer());
  if (obj->getUserIndex() != kBodyObject) return nullptr;
  auto* b = static_cast<BodyRecord*>(obj->getUserPointer());
  const size_t i = childIndex < 0 ? 0 : static_cast<size_t>(childIndex);
  return i < b->solids.size() ? b->solids[i] : nullptr;
}

ColliderRecord* PhysicsWorld::FindCollider(std::uint64_t serial) const {
  return FindBySerial(colliders_, serial);
}

// --- registration -----------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.link_.record) return;
  auto r = std::make_unique<ColliderRecord>();
  r->world = this;
  r->collider = &c;
  r->serial = nextSerial_++;
  r->isTrigger = c.isTrigger();
  r->layer = c.gameObject().layer;
  r->parent = c.transform().parent();
  c.link_.record = r.get();
  colliders_.push_back(std::move(r));
  topologyDirty_ = true;
}

void PhysicsWorld::RemoveOwnObject(ColliderRecord& r) {
  if (r.object && r.objectInWorld) world_->removeCollisionObject(r.object.get());
  r.objectInWorld = false;
  r.object.reset();
}

void PhysicsWorld::DetachFromBody(ColliderRecord& r) {
  BodyRecord* b = r.body;
  if (!b) return;
  RemoveOwnObject(r);
  Erase(b->solids, &r);
  Erase(b->triggers, &r);
  r.body = nullptr;
  r.childIndex = -1;
  if (b->registered && b->body) RebuildBody(*b);
}

void PhysicsWorld::DestroyColliderRecord(ColliderRecord* r) {
  r->registered = false;
  RemoveOwnObject(*r);
  if (r->body) DetachFromBody(*r);
  ignoredPairs_.erase(std::remove_if(ignoredPairs_.begin(), ignoredPairs_.end(),
                                     [&](const auto& p) { return p.first == r->serial || p.second == r->serial; }),
                      ignoredPairs_.end());
  if (auto owned = TakeBySerial(colliders_, r->serial)) deadColliders_.push_back(std::move(owned));
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  ColliderRecord* r = c.link_.record;
  if (!r) return;
  c.link_.record = nullptr;
  const std::uint64_t serial = r->serial;
  DestroyColliderRecord(r);
  EndContactsOf(serial);
}

void PhysicsWorld::ForgetCollider(Collider& c) {
  if (ColliderRecord* r = c.link_.record) {
    c.link_.record = nullptr;
    DestroyColliderRecord(r);
    touching_.erase(std::remove_if(touching_.begin(), touching_.end(),
                                   [&](const Pair& p) { return p.a == r->serial || p.b == r->serial; }),
                    touching_.end());
  }
  for (auto& r : deadColliders_) {
    if (r->collider == &c) r->collider = nullptr;
  }
}

void PhysicsWorld::ColliderTopologyChanged(Collider& c) {
  if (c.link_.record) topologyDirty_ = true;
}

void PhysicsWorld::AddRigidbody(Rigidbody& rb) {
  if (rb.link_.record) return;
  auto b = std::make_unique<BodyRecord>();
  b->world = this;
  b->rigidbody = &rb;
  b->serial = nextSerial_++;
  rb.link_.record = b.get();
  bodies_.push_back(std::move(b));
  topologyDirty_ = true;
}

void PhysicsWorld::DestroyBodyRecord(BodyRecord* b) {
  b->registered = false;
  RemoveBodyFromWorld(*b);
  // Its colliders become static (or join a body further up) at the next resolve.
  for (ColliderRecord* r : b->solids) {
    r->body = nullptr;
    r->childIndex = -1;
  }
  for (ColliderRecord* r : b->triggers) {
    RemoveOwnObject(*r);
    r->body = nullptr;
  }
  b->solids.clear();
  b->triggers.clear();
  topologyDirty_ = true;
  if (auto owned = TakeBySerial(bodies_, b->serial)) deadBodies_.push_back(std::move(owned));
}

void PhysicsWorld::RemoveRigidbody(Rigidbody& rb) {
  BodyRecord* b = rb.link_.record;
  if (!b) return;
  // Keep the velocity for when the body comes back.
  if (b->body) {
    rb.velocity_ = FromBt(b->body->getLinearVelocity());
    rb.angularVelocity_ = FromBt(b->body->getAngularVelocity());
  }
  rb.link_.record = nullptr;
  DestroyBodyRecord(b);
  ResolveTopology();
}

void PhysicsWorld::ForgetRigidbody(Rigidbody& rb) {
  if (BodyRecord* b = rb.link_.record) {
    rb.link_.record = nullptr;
    DestroyBodyRecord(b);
  }
  for (auto& b : deadBodies_) {
    if (b->rigidbody == &rb) b->rigidbody = nullptr;
  }
}

void PhysicsWorld::RigidbodyChanged(Rigidbody& rb) {
  BodyRecord* b = rb.link_.record;
  if (!b) return;
  if (topologyDirty_) ResolveTopology();
  if (b->body) RebuildBody(*b);
}

btRigidBody* PhysicsWorld::BodyFor(Rigidbody& rb) {
  BodyRecord* b = rb.link_.record;
  if (!b) return nullptr;
  if (topologyDirty_) ResolveTopology();
  if (!b->body || b->shapeDirty) RebuildBody(*b);
  return b->body.get();
}

void PhysicsWorld::Teleport(Rigidbody& rb, const Vector3* position, const Quaternion* rotation) {
  Transform& t = rb.transform();
  if (position && rotation) {
    t.SetPositionAndRotation(*position, *rotation);
  } else if (position) {
    t.SetPosition(*position);
  } else if (rotation) {
    t.SetRotation(*rotation);
  }
  btRigidBody* body = BodyFor(rb);
  if (!body) return;
  BodyRecord& b = *rb.link_.record;
  btTransform pose = ObjectPose(t) * b.offset;
  body->setWorldTransform(pose);
  body->setInterpolationWorldTransform(pose);
  body->activate(true);
  world_->updateSingleAabb(body);
  b.lastPosition = t.position();
  b.lastRotation = t.rotation();
  b.poseKnown = true;
  b.hasMovePosition = b.hasMoveRotation = false;
  PlaceAttachedTriggers(b);
}

// --- building the Bullet side -----------------------------------------------------------

void PhysicsWorld::RefreshPairs(btCollisionObject* obj) {
  // Re-adding makes the broadphase ask the filter again about every overlapping pair.
  if (obj->getUserIndex() == kBodyObject) {
    auto* body = static_cast<btRigidBody*>(obj);
    world_->removeRigidBody(body);
    world_->addRigidBody(body, 1, -1);
  } else {
    world_->removeCollisionObject(obj);
    world_->addCollisionObject(obj, 1, -1);
  }
}

void PhysicsWorld::BuildOwnObject(ColliderRecord& r) {
  RemoveOwnObject(r);
  r.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *r.object;
  o.setCollisionShape(r.shape.get());
  o.setUserPointer(&r);
  o.setUserIndex(kColliderObject);
  o.setFriction(kDefaultFriction);
  int flags = r.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
  if (r.body) {
    // Rides on its body: moved by the world, so never asleep.
    o.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    o.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    o.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
    // Like Bullet's own static bodies: pairs with sleeping bodies are not re-tested.
    o.forceActivationState(ISLAND_SLEEPING);
  }
  r.poseKnown = false;
  if (r.body) {
    if (r.body->body) {
      o.setWorldTransform(r.body->body->getWorldTransform() * r.body->offset.inverse() * r.localPose);
    }
  } else {
    PlaceOwnObject(r);
  }
  world_->addCollisionObject(&o, 1, -1);
  r.objectInWorld = true;
}

void PhysicsWorld::PlaceOwnObject(ColliderRecord& r) {
  const Transform& t = r.collider->transform();
  Vector3 p = t.position();
  Quaternion q = t.rotation();
  if (r.poseKnown && Same(p, r.lastPosition) && Same(q, r.lastRotation)) return;
  r.lastPosition = p;
  r.lastRotation = q;
  r.poseKnown = true;
  r.object->setWorldTransform(Pose(p, q) * CentreOffset(*r.collider, r.scale));
  if (r.objectInWorld) world_->updateSingleAabb(r.object.get());
}

void PhysicsWorld::PlaceAttachedTriggers(BodyRecord& b) {
  if (b.triggers.empty() || !b.body) return;
  const btTransform objectPose = b.body->getWorldTransform() * b.offset.inverse();
  for (ColliderRecord* r : b.triggers) {
    if (!r->object) continue;
    r->object->setWorldTransform(objectPose * r->localPose);
    if (r->objectInWorld) world_->updateSingleAabb(r->object.get());
  }
}

void PhysicsWorld::AddBodyToWorld(BodyRecord& b) {
  if (b.inWorld || !b.body) return;
  world_->addRigidBody(b.body.get(), 1, -1);
  b.inWorld = true;
}

void PhysicsWorld::RemoveBodyFromWorld(BodyRecord& b) {
  if (!b.inWorld || !b.body) return;
  world_->removeRigidBody(b.body.get());
  b.inWorld = false;
}

namespace {
// Pose of an attached collider relative to its body's object.
btTransform LocalPoseOf(const Transform& bodyObject, const ColliderRecord& r) {
  const Transform& t = r.collider->transform();
  btTransform offset = CentreOffset(*r.collider, r.scale);
  if (&t == &bodyObject) return offset;
  return ObjectPose(bodyObject).inverse() * ObjectPose(t) * offset;
}
}  // namespace

void PhysicsWorld::RebuildBody(BodyRecord& b) {
  Rigidbody& rb = *b.rigidbody;
  Transform& t = rb.transform();
  const bool wasKinematic = b.body ? b.kinematic : rb.isKinematic();
  RemoveBodyFromWorld(b);

  for (size_t i = 0; i < b.solids.size(); ++i) {
    b.solids[i]->childIndex = static_cast<int>(i);
    b.solids[i]->localPose = LocalPoseOf(t, *b.solids[i]);
  }
  for (ColliderRecord* r : b.triggers) r->localPose = LocalPoseOf(t, *r);

  // One collider on the body's own object is the body's shape, its centre the body's
  // centre of mass; anything else becomes a compound around the object's origin.
  btCollisionShape* shape = nullptr;
  std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
  if (b.solids.size() == 1 && &b.solids[0]->collider->transform() == &t) {
    shape = b.solids[0]->shape.get();
    b.offset = b.solids[0]->localPose;
  } else {
    b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
    for (ColliderRecord* r : b.solids) b.compound->addChildShape(r->localPose, r->shape.get());
    shape = b.compound.get();
    b.offset.setIdentity();
  }

  b.kinematic = rb.isKinematic();
  const float mass = b.kinematic ? 0.f : rb.mass();
  btVector3 inertia(0, 0, 0);
  if (!b.kinematic) {
    if (b.solids.empty()) {
      inertia = btVector3(1, 1, 1) * (0.1f * mass);
    } else {
      shape->calculateLocalInertia(mass, inertia);
    }
  }

  const btTransform pose = ObjectPose(t) * b.offset;
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_friction = kDefaultFriction;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kBodyObject);
    b.body->setLinearVelocity(ToBt(rb.velocity_));
    b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
  } else {
    b.body->setCollisionShape(shape);
    b.body->setMassProps(mass, inertia);
  }
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  b.lastPosition = t.position();
  b.lastRotation = t.rotation();
  b.poseKnown = true;

  int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                               btCollisionObject::CF_KINEMATIC_OBJECT);
  if (b.kinematic) {
    // Mass 0 marked Bullet's body static; a kinematic body is not.
    b.body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.body->forceActivationState(DISABLE_DEACTIVATION);
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
  } else {
    b.body->setCollisionFlags(flags);
    if (b.body->getActivationState() == DISABLE_DEACTIVATION ||
        b.body->getActivationState() == ISLAND_SLEEPING) {
      b.body->forceActivationState(ACTIVE_TAG);
    }
    b.body->activate(true);
    if (wasKinematic) {
      b.body->setLinearVelocity(btVector3(0, 0, 0));
      b.body->setAngularVelocity(btVector3(0, 0, 0));
    }
  }
  b.body->updateInertiaTensor();

  // Gravity is managed per body so that useGravity and sleeping bodies stay exact.
  b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b.body->setGravity(rb.useGravity() && !b.kinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
  b.gravityVersion = gravityVersion_;

  const RigidbodyConstraints c = rb.constraints();
  auto free = [&](RigidbodyConstraints f) { return HasFlag(c, f) ? 0.f : 1.f; };
  b.body->setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                    free(RigidbodyConstraints::FreezePositionY),
                                    free(RigidbodyConstraints::FreezePositionZ)));
  b.body->setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                     free(RigidbodyConstraints::FreezeRotationY),
                                     free(RigidbodyConstraints::FreezeRotationZ)));
  b.body->setLinearVelocity(b.body->getLinearVelocity() * b.body->getLinearFactor());
  b.body->setAngularVelocity(b.body->getAngularVelocity() * b.body->getAngularFactor());
  b.dampingDt = -1.f;

  if (rb.collisionDetectionMode() == CollisionDetectionMode::Continuous && !b.solids.empty()) {
    btVector3 mn, mx;
    shape->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 half = (mx - mn) * 0.5f;
    float r = std::min(half.x(), std::min(half.y(), half.z()));
    b.body->setCcdMotionThreshold(r * 0.5f);
    b.body->setCcdSweptSphereRadius(r * 0.9f);
  } else {
    b.body->setCcdMotionThreshold(0.f);
  }

  b.layer = rb.gameObject().layer;
  b.shapeDirty = false;
  AddBodyToWorld(b);
  // The old compound may be freed only once Bullet no longer points at it.
  oldCompound.reset();

  for (ColliderRecord* r : b.triggers) {
    if (!r->object) BuildOwnObject(*r);
  }
  PlaceAttachedTriggers(b);
}

void PhysicsWorld::ResolveTopology() {
  topologyDirty_ = false;
  for (auto& owned : colliders_) {
    ColliderRecord& r = *owned;
    Collider& c = *r.collider;
    Rigidbody* rb = c.GetComponentInParent<Rigidbody>();
    BodyRecord* want = rb && rb->link_.record && rb->link_.record->registered ? rb->link_.record : nullptr;
    const bool wantTrigger = c.isTrigger();
    r.parent = c.transform().parent();
    r.layer = c.gameObject().layer;
    if (!r.shape) {
      r.scale = c.transform().lossyScale();
      r.shapeVersion = c.shapeVersion();
      r.shape = c.CreateShape(r.scale);
      r.shape->setUserPointer(&r);
    }
    const bool built = r.object || (r.body && !r.isTrigger);
    if (built && want == r.body && wantTrigger == r.isTrigger) continue;

    if (BodyRecord* old = r.body) {
      RemoveOwnObject(r);
      Erase(old->solids, &r);
      Erase(old->triggers, &r);
      old->shapeDirty = true;
      r.body = nullptr;
      r.childIndex = -1;
    }
    RemoveOwnObject(r);
    r.isTrigger = wantTrigger;
    r.body = want;
    if (want) {
      InsertBySerial(wantTrigger ? want->triggers : want->solids, &r);
      want->shapeDirty = true;
    } else {
      BuildOwnObject(r);
    }
  }
  for (auto& b : bodies_) {
    if (b->shapeDirty || !b->body) RebuildBody(*b);
  }
}

// --- the step ---------------------------------------------------------------------------

void PhysicsWorld::SyncCollider(ColliderRecord& r) {
  Collider& c = *r.collider;
  GameObject& go = c.gameObject();
  Transform& t = go.transform();
  if (t.parent() != r.parent) {
    r.parent = t.parent();
    topologyDirty_ = true;
  }
  if (go.layer != r.layer) {
    r.layer = go.layer;
    if (r.object && r.objectInWorld) RefreshPairs(r.object.get());
    if (r.body && !r.isTrigger && r.body->inWorld) RefreshPairs(r.body->body.get());
  }
  const Vector3 scale = t.lossyScale();
  if (!Same(scale, r.scale) || c.shapeVersion() != r.shapeVersion) {
    r.scale = scale;
    r.shapeVersion = c.shapeVersion();
    std::unique_ptr<btCollisionShape> old = std::move(r.shape);
    r.shape = c.CreateShape(scale);
    r.shape->setUserPointer(&r);
    r.poseKnown = false;
    if (r.object) {
      r.object->setCollisionShape(r.shape.get());
      if (r.objectInWorld) {
        // Cached algorithms were made for the old shape.
        broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(r.object->getBroadphaseHandle(),
                                                                    dispatcher_.get());
      }
    }
    if (r.body) {
      if (r.isTrigger) {
        r.localPose = LocalPoseOf(r.body->rigidbody->transform(), r);
      } else {
        RebuildBody(*r.body);
      }
    }
  }
  if (!r.body && r.object) PlaceOwnObject(r);
}

void PhysicsWorld::SyncBody(BodyRecord& b, float dt) {
  Rigidbody& rb = *b.rigidbody;
  Transform& t = rb.transform();
  btRigidBody& body = *b.body;

  if (rb.gameObject().layer != b.layer) {
    b.layer = rb.gameObject().layer;
  }
  // Colliders on child objects follow their objects' poses relative to the body.
  bool childMoved = false;
  for (ColliderRecord* r : b.solids) {
    if (&r->collider->transform() == &t) continue;
    btTransform lp = LocalPoseOf(t, *r);
    if (!(lp == r->localPose)) {
      r->localPose = lp;
      if (b.compound) b.compound->updateChildTransform(r->childIndex, lp, false);
      childMoved = true;
    }
  }
  if (childMoved && b.compound) b.compound->recalculateLocalAabb();
  for (ColliderRecord* r : b.triggers) {
    if (&r->collider->transform() != &t) r->localPose = LocalPoseOf(t, *r);
  }

  const Vector3 p = t.position();
  const Quaternion q = t.rotation();
  const bool moved = !b.poseKnown || !Same(p, b.lastPosition) || !Same(q, b.lastRotation);
  if (b.kinematic) {
    if (moved || b.hasMovePosition || b.hasMoveRotation) {
      Vector3 tp = b.hasMovePosition ? b.movePosition : p;
      Quaternion tq = b.hasMoveRotation ? b.moveRotation : q;
      body.setWorldTransform(Pose(tp, tq) * b.offset);
      world_->updateSingleAabb(&body);
    }
  } else {
    if (b.hasMovePosition || b.hasMoveRotation || moved) {
      Vector3 tp = b.hasMovePosition ? b.movePosition : p;
      Quaternion tq = b.hasMoveRotation ? b.moveRotation : q;
      btTransform pose = Pose(tp, tq) * b.offset;
      body.setWorldTransform(pose);
      body.setInterpolationWorldTransform(pose);
      body.activate(true);
      world_->updateSingleAabb(&body);
      b.hasMovePosition = b.hasMoveRotation = false;
    }
    if (b.dampingDt != dt) {
      // Unity-style drag (lose drag*dt of the velocity per step) in Bullet's form.
      auto convert = [dt](float drag) {
        float keep = std::max(0.f, 1.f - drag * dt);
        return 1.f - std::pow(keep, 1.f / dt);
      };
      body.setDamping(convert(rb.drag()), convert(rb.angularDrag()));
      b.dampingDt = dt;
    }
    if (b.gravityVersion != gravityVersion_) {
      body.setGravity(rb.useGravity() ? ToBt(gravity_) : btVector3(0, 0, 0));
      b.gravityVersion = gravityVersion_;
    }
    if (!b.pendingAngularAcceleration.isZero()) {
      body.setAngularVelocity(body.getAngularVelocity() +
                              b.pendingAngularAcceleration * dt * body.getAngularFactor());
      b.pendingAngularAcceleration.setZero();
      body.activate(true);
    }
  }
  b.lastPosition = p;
  b.lastRotation = q;
  b.poseKnown = true;
  PlaceAttachedTriggers(b);
}

void PhysicsWorld::SyncAll() {
  if (topologyDirty_) ResolveTopology();
  for (auto& r : colliders_) SyncCollider(*r);
  if (topologyDirty_) {
    ResolveTopology();
    for (auto& r : colliders_) SyncCollider(*r);
  }
  const float dt = lastDt_ > 0.f ? lastDt_ : Time::fixedDeltaTime();
  for (auto& b : bodies_) {
    if (b->body) SyncBody(*b, dt);
  }
}

void PhysicsWorld::SyncTransforms() { SyncAll(); }

void PhysicsWorld::SyncForQuery() {
  const std::int64_t frame = Time::frameCount();
  if (frame != querySyncFrame_ || topologyDirty_) {
    querySyncFrame_ = frame;
    SyncAll();
  }
}

void PhysicsWorld::WriteBack() {
  for (auto& owned : bodies_) {
    BodyRecord& b = *owned;
    if (!b.body || !b.inWorld) continue;
    Transform& t = b.rigidbody->transform();
    if (b.kinematic) {
      if (b.hasMovePosition || b.hasMoveRotation) {
        if (b.hasMovePosition && b.hasMoveRotation) {
          t.SetPositionAndRotation(b.movePosition, b.moveRotation);
        } else if (b.hasMovePosition) {
          t.SetPosition(b.movePosition);
        } else {
          t.SetRotation(b.moveRotation);
        }
        b.hasMovePosition = b.hasMoveRotation = false;
        b.lastPosition = t.position();
        b.lastRotation = t.rotation();
      }
    } else if (b.body->isActive()) {
      const btTransform pose = b.body->getWorldTransform() * b.offset.inverse();
      t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
      b.lastPosition = t.position();
      b.lastRotation = t.rotation();
    }
    PlaceAttachedTriggers(b);
  }
}

void PhysicsWorld::FixedStep(float dt) {
  if (dt <= 0.f) return;
  lastDt_ = dt;
  SyncAll();
  for (auto& b : bodies_) {
    if (b->body) b->preStepVelocity = FromBt(b->body->getLinearVelocity());
  }
  // Exactly one Bullet step of dt: the engine already divides time into fixed steps.
  world_->stepSimulation(dt, 0, dt);
  ++stepCount_;
  WriteBack();
  CollectContacts();
  DispatchContacts();
  if (dispatching_ == 0 && pendingExits_.empty()) {
    deadColliders_.clear();
    deadBodies_.clear();
  }
}

void PhysicsWorld::OnObjectDestroyed(GameObject& obj) {
  // Normally OnDisable/OnDestroy took everything out already; this catches components
  // that never ran those hooks.
  for (int i = 0; i < obj.componentCount(); ++i) {
    Component* c = obj.GetComponentAt(i);
    if (auto* col = dynamic_cast<Collider*>(c)) {
      if (col->link_.record) RemoveCollider(*col);
    } else if (auto* rb = dynamic_cast<Rigidbody*>(c)) {
      if (rb->link_.record) RemoveRigidbody(*rb);
    }
  }
}

// --- contacts ---------------------------------------------------------------------------

void PhysicsWorld::CollectContacts() {
  current_.clear();
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    Pair* last = nullptr;
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (pt.getDistance() >= kContactOffset) continue;
      ColliderRecord* r0 = RecordOf(o0, pt.m_index0);
      ColliderRecord* r1 = RecordOf(o1, pt.m_index1);
      if (!r0 || !r1 || r0 == r1 || !r0->registered || !r1->registered) continue;
      const bool swap = r0->serial > r1->serial;
      ColliderRecord* ra = swap ? r1 : r0;
      ColliderRecord* rb = swap ? r0 : r1;
      if (!last || last->a != ra->serial || last->b != rb->serial) {
        Pair& p = current_.emplace_back();
        p.a = ra->serial;
        p.b = rb->serial;
        p.sa.record = ra;
        p.sb.record = rb;
        p.sa.body = ra->body;
        p.sb.body = rb->body;
        if (ra->body) p.sa.velocity = ra->body->preStepVelocity;
        if (rb->body) p.sb.velocity = rb->body->preStepVelocity;
        p.trigger = ra->isTrigger || rb->isTrigger;
        last = &p;
      }
      if (last->count < Collision::kMaxContacts) {
        const int k = last->count++;
        last->point[k] = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
        // Bullet's normal points from body1 towards body0; store it from b towards a.
        last->normalOnB[k] = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
        last->separation[k] = pt.getDistance();
      }
    }
  }
  std::sort(current_.begin(), current_.end(), [](const Pair& x, const Pair& y) {
    return x.a != y.a ? x.a < y.a : x.b < y.b;
  });
  // One entry per collider pair (a compound body may bring several manifolds).
  size_t out = 0;
  for (size_t i = 0; i < current_.size(); ++i) {
    if (out > 0 && current_[out - 1].a == current_[i].a && current_[out - 1].b == current_[i].b) {
      Pair& dst = current_[out - 1];
      for (int k = 0; k < current_[i].count && dst.count < Collision::kMaxContacts; ++k) {
        dst.point[dst.count] = current_[i].point[k];
        dst.normalOnB[dst.count] = current_[i].normalOnB[k];
        dst.separation[dst.count] = current_[i].separation[k];
        ++dst.count;
      }
    } else {
      if (out != i) current_[out] = current_[i];
      ++out;
    }
  }
  current_.resize(out);

  entered_.clear();
  exited_.clear();
  size_t i = 0, j = 0;
  while (i < touching_.size() || j < current_.size()) {
    if (j == current_.size() ||
        (i < touching_.size() && (touching_[i].a < current_[j].a ||
                                  (touching_[i].a == current_[j].a && touching_[i].b < current_[j].b)))) {
      if (touching_[i].announced) exited_.push_back(touching_[i]);
      ++i;
    } else if (i == touching_.size() || current_[j].a < touching_[i].a ||
               (current_[j].a == touching_[i].a && current_[j].b < touching_[i].b)) {
      entered_.push_back(current_[j]);
      ++j;
    } else {
      current_[j].announced = touching_[i].announced;
      if (!current_[j].announced) entered_.push_back(current_[j]);
      ++i;
      ++j;
    }
  }
  touching_.swap(current_);
}

void PhysicsWorld::DispatchContacts() {
  ++dispatching_;
  // Exits first, so that leaving one zone and entering the next in the same step ends
  // with the state of the zone entered.
  for (size_t i = 0; i < exited_.size(); ++i) {
    Pair p = exited_[i];
    Deliver(p, false);
    DrainExits();
  }
  for (size_t i = 0; i < entered_.size(); ++i) {
    const std::uint64_t a = entered_[i].a, b = entered_[i].b;
    auto it = std::lower_bound(touching_.begin(), touching_.end(), std::make_pair(a, b),
                               [](const Pair& x, const std::pair<std::uint64_t, std::uint64_t>& k) {
                                 return x.a != k.first ? x.a < k.first : x.b < k.second;
                               });
    // Gone already: a callback before this one disabled or destroyed one of the two.
    if (it == touching_.end() || it->a != a || it->b != b || it->announced) continue;
    it->announced = true;
    Pair p = *it;
    Deliver(p, true);
    DrainExits();
  }
  --dispatching_;
}

void PhysicsWorld::EndContactsOf(std::uint64_t serial) {
  for (size_t i = 0; i < touching_.size();) {
    if (touching_[i].a == serial || touching_[i].b == serial) {
      if (touching_[i].announced) pendingExits_.push_back({touching_[i]});
      touching_.erase(touching_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  if (dispatching_ == 0) {
    ++dispatching_;
    DrainExits();
    --dispatching_;
    deadColliders_.clear();
    deadBodies_.clear();
  }
}

void PhysicsWorld::DrainExits() {
  for (size_t i = 0; i < pendingExits_.size(); ++i) {
    Pair p = pendingExits_[i].pair;
    Deliver(p, false);
  }
  pendingExits_.clear();
}

void PhysicsWorld::Deliver(const Pair& p, bool enter) {
  DeliverTo(p.sa, p.sb, p, true, enter);
  DeliverTo(p.sb, p.sa, p, false, enter);
}

void PhysicsWorld::DeliverTo(const Side& self, const Side& other, const Pair& p, bool selfIsA,
                             bool enter) {
  if (!self.record->collider || !other.record->collider) return;
  Collider* selfCollider = self.record->collider;
  GameObject* targets[2] = {&selfCollider->gameObject(), nullptr};
  Rigidbody* selfBody = self.body ? self.body->rigidbody : nullptr;
  if (selfBody && &selfBody->gameObject() != targets[0]) targets[1] = &selfBody->gameObject();

  Collision collision;
  if (!p.trigger) {
    Collider* oc = other.record->collider;
    collision.collider = oc;
    collision.rigidbody = other.body ? other.body->rigidbody : nullptr;
    collision.gameObject = &oc->gameObject();
    collision.transform = collision.rigidbody ? &collision.rigidbody->transform() : &oc->transform();
    collision.relativeVelocity = other.velocity - self.velocity;
    if (enter) {
      collision.count_ = p.count;
      for (int k = 0; k < p.count; ++k) {
        ContactPoint& cp = collision.points_[k];
        cp.point = FromBt(p.point[k]);
        cp.normal = FromBt(selfIsA ? p.normalOnB[k] : -p.normalOnB[k]);
        cp.separation = p.separation[k];
        cp.thisCollider = selfCollider;
        cp.otherCollider = oc;
      }
    }
  }

  for (int t = 0; t < 2; ++t) {
    GameObject* go = targets[t];
    if (!go) continue;
    for (int i = 0; i < go->componentCount(); ++i) {
      // A callback may have destroyed either side at once.
      if (!self.record->collider || !other.record->collider) return;
      if (t == 1 && !self.body->rigidbody) return;
      Component* c = go->GetComponentAt(i);
      if (!c || !c->IsAlive()) continue;
      Collider& oc = *other.record->collider;
      if (p.trigger) {
        if (enter) {
          SafeInvoke(*c, "OnTriggerEnter", [&] { c->OnTriggerEnter(oc); });
        } else {
          SafeInvoke(*c, "OnTriggerExit", [&] { c->OnTriggerExit(oc); });
        }
      } else if (enter) {
        SafeInvoke(*c, "OnCollisionEnter", [&] { c->OnCollisionEnter(collision); });
      } else {
        SafeInvoke(*c, "OnCollisionExit", [&] { c->OnCollisionExit(collision); });
      }
    }
  }
}

// --- queries ----------------------------------------------------------------------------

bool PhysicsWorld::PassesQuery(const ColliderRecord& r, int layerMask, QueryTriggerInteraction q) const {
  if (!r.registered || !r.collider) return false;
  if ((static_cast<std::uint32_t>(layerMask) & (1u << (r.layer & 31))) == 0) return false;
  if (r.isTrigger) {
    if (q == QueryTriggerInteraction::Ignore) return false;
    if (q == QueryTriggerInteraction::UseGlobal && !queriesHitTriggers_) return false;
  }
  return true;
}

void PhysicsWorld::FillHit(RaycastHit& hit, const ColliderRecord& r, const btVector3& point,
                           const btVector3& normal, float distance) const {
  hit.collider = r.collider;
  hit.rigidbody = r.body ? r.body->rigidbody : nullptr;
  hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &r.collider->transform();
  hit.point = FromBt(point);
  hit.normal = FromBt(normal);
  hit.distance = distance;
}

namespace {

// Ray results filtered per collider (a compound body reports which child was hit).
template <class OnHit>
class RayFilter : public btCollisionWorld::RayResultCallback {
 public:
  RayFilter(const PhysicsWorld& world, OnHit onHit, bool keepAll)
      : world_(world), onHit_(onHit), keepAll_(keepAll) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o->getUserIndex() == 1 || o->getUserIndex() == 2;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& rr, bool normalInWorldSpace) override {
    const int child = rr.m_localShapeInfo ? rr.m_localShapeInfo->m_triangleIndex : -1;
    btVector3 n = normalInWorldSpace ? rr.m_hitNormalLocal
                                     : rr.m_collisionObject->getWorldTransform().getBasis() * rr.m_hitNormalLocal;
    if (onHit_(rr.m_collisionObject, child, rr.m_hitFraction, n)) {
      m_collisionObject = rr.m_collisionObject;
      if (!keepAll_) m_closestHitFraction = rr.m_hitFraction;
    }
    return m_closestHitFraction;
  }

 private:
  const PhysicsWorld& world_;
  OnHit onHit_;
  bool keepAll_;
};

}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction q) {
  const Vector3 dir = direction.normalized();
  if (dir.sqrMagnitude() == 0.f || !(maxDistance > 0.f)) return false;
  SyncForQuery();
  const float length = std::min(maxDistance, kMaxRayLength);
  const btVector3 from = ToBt(origin);
  const btVector3 to = from + ToBt(dir) * length;
  ColliderRecord* best = nullptr;
  float bestFraction = 2.f;
  btVector3 bestNormal(0, 1, 0);
  auto onHit = [&](const btCollisionObject* o, int child, float fraction, const btVector3& n) {
    ColliderRecord* r = RecordOf(o, child);
    if (!r || !PassesQuery(*r, layerMask, q)) return false;
    if (fraction > bestFraction || (fraction == bestFraction && best && r->serial > best->serial)) return false;
    best = r;
    bestFraction = fraction;
    bestNormal = n;
    return true;
  };
  RayFilter<decltype(onHit)> cb(*this, onHit, false);
  world_->rayTest(from, to, cb);
  if (!best) return false;
  if (hit) FillHit(*hit, *best, from.lerp(to, bestFraction), bestNormal.normalized(), bestFraction * length);
  return true;
}

void PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& out,
                              float maxDistance, int layerMask, QueryTriggerInteraction q) {
  out.clear();
  const Vector3 dir = direction.normalized();
  if (dir.sqrMagnitude() == 0.f || !(maxDistance > 0.f)) return;
  SyncForQuery();
  const float length = std::min(maxDistance, kMaxRayLength);
  const btVector3 from = ToBt(origin);
  const btVector3 to = from + ToBt(dir) * length;
  struct Found {
    float fraction;
    std::uint64_t serial;
    RaycastHit hit;
  };
  std::vector<Found> found;
  auto onHit = [&](const btCollisionObject* o, int child, float fraction, const btVector3& n) {
    ColliderRecord* r = RecordOf(o, child);
    if (!r || !PassesQuery(*r, layerMask, q)) return false;
    Found f{fraction, r->serial, {}};
    FillHit(f.hit, *r, from.lerp(to, fraction), n.normalized(), fraction * length);
    found.push_back(f);
    return true;
  };
  RayFilter<decltype(onHit)> cb(*this, onHit, true);
  world_->rayTest(from, to, cb);
  std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
    return x.fraction != y.fraction ? x.fraction < y.fraction : x.serial < y.serial;
  });
  out.reserve(found.size());
  for (const Found& f : found) out.push_back(f.hit);
}

namespace {

// Reports each child of the other object that the probe touches or overlaps.
class OverlapResult : public btManifoldResult {
 public:
  using TouchFn = void (*)(void* ctx, int child);
  OverlapResult(const btCollisionObjectWrapper* probe, const btCollisionObjectWrapper* other,
                TouchFn fn, void* ctx)
      : btManifoldResult(probe, other), fn_(fn), ctx_(ctx) {}
  void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
    if (depth <= 0.f) fn_(ctx_, m_index1);
  }

 private:
  TouchFn fn_;
  void* ctx_;
};

}  // namespace

int PhysicsWorld::Overlap(btCollisionObject& probe, std::span<Collider*> results, int layerMask,
                          QueryTriggerInteraction q) {
  if (results.empty()) return 0;
  SyncForQuery();
  btVector3 mn, mx;
  probe.getCollisionShape()->getAabb(probe.getWorldTransform(), mn, mx);
  const btDbvtVolume volume = btDbvtVolume::FromMM(mn, mx);

  struct Walker : btDbvt::ICollide {
    PhysicsWorld* world;
    btCollisionObject* probe;
    std::span<Collider*> results;
    int count = 0;
    int layerMask;
    QueryTriggerInteraction q;
    const btCollisionObject* current = nullptr;

    static void Touch(void* self, int child) {
      auto* w = static_cast<Walker*>(self);
      if (w->count >= static_cast<int>(w->results.size())) return;
      ColliderRecord* r = w->world->RecordOf(w->current, child);
      if (!r || !w->world->PassesQuery(*r, w->layerMask, w->q)) return;
      for (int i = 0; i < w->count; ++i) {
        if (w->results[static_cast<size_t>(i)] == r->collider) return;
      }
      w->results[static_cast<size_t>(w->count++)] = r->collider;
    }

    void Process(const btDbvtNode* leaf) override {
      if (count >= static_cast<int>(results.size())) return;
      auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
      auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
      const int kind = obj->getUserIndex();
      if (kind != kColliderObject && kind != kBodyObject) return;
      btCollisionObjectWrapper w0(nullptr, probe->getCollisionShape(), probe, probe->getWorldTransform(), -1, -1);
      btCollisionObjectWrapper w1(nullptr, obj->getCollisionShape(), obj, obj->getWorldTransform(), -1, -1);
      btCollisionAlgorithm* algo =
          world->dispatcher_->findAlgorithm(&w0, &w1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
      if (!algo) return;
      current = obj;
      OverlapResult result(&w0, &w1, &Walker::Touch, this);
      algo->processCollision(&w0, &w1, world->world_->getDispatchInfo(), &result);
      algo->~btCollisionAlgorithm();
      world->dispatcher_->freeCollisionAlgorithm(algo);
    }
  };

  Walker walker;
  walker.world = this;
  walker.probe = &probe;
  walker.results = results;
  walker.layerMask = layerMask;
  walker.q = q;
  for (int s = 0; s < 2; ++s) {
    const btDbvt& tree = broadphase_->m_sets[s];
    if (tree.m_root) tree.collideTVNoStackAlloc(tree.m_root, volume, dbvtStack_, walker);
  }
  return walker.count;
}

int PhysicsWorld::OverlapSphere(Vector3 centre, float radius, std::span<Collider*> results,
                                int layerMask, QueryTriggerInteraction q) {
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
  return Overlap(probe, results, layerMask, q);
}

int PhysicsWorld::OverlapCapsule(Vector3 p0, Vector3 p1, float radius, std::span<Collider*> results,
                                 int layerMask, QueryTriggerInteraction q) {
  const Vector3 axis = p1 - p0;
  const float length = axis.magnitude();
  const float r = std::max(radius, 1e-4f);
  if (length < 1e-6f) return OverlapSphere(p0, r, results, layerMask, q);
  btCapsuleShape capsule(r, length);
  btCollisionObject probe;
  probe.setCollisionShape(&capsule);
  const Quaternion rot = Quaternion::FromToRotation(Vector3::up, axis / length);
  probe.setWorldTransform(Pose((p0 + p1) * 0.5f, rot));
  return Overlap(probe, results, layerMask, q);
}

}  // namespace engine

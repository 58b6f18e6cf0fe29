#include "Engine/Physics/PhysicsWorld.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/BodyRecord.h"
#include "Engine/Physics/BulletMemory.h"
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

// What kind of thing a Bullet object is, for the broadphase (user index 2 of the object):
// the kind's bit, the bits of the kinds it may pair with (shifted by 8), and flags that
// ask for the slower checks. Nothing pairs two static things, and solids pair only when
// one of them is dynamic; triggers meet everything that is not static like them.
enum KindBits : int {
  kStaticSolid = 1 << 0,
  kStaticTrigger = 1 << 1,
  kKinematicSolid = 1 << 2,
  kRidingTrigger = 1 << 3,  // a trigger attached to a body
  kDynamicSolid = 1 << 4,
  kAllKinds = (1 << 5) - 1,
  kNeedsBodyCheck = 1 << 16,   // may meet parts of its own body
  kNeedsIgnoreCheck = 1 << 17, // has ignored pairs
};

constexpr int KindsMetBy(int kind) {
  switch (kind) {
    case kStaticSolid: return kRidingTrigger | kDynamicSolid;
    case kStaticTrigger: return kKinematicSolid | kRidingTrigger | kDynamicSolid;
    case kKinematicSolid: return kStaticTrigger | kRidingTrigger | kDynamicSolid;
    default: return kAllKinds;
  }
}

constexpr int KindIndex(int kind) { return kind | (KindsMetBy(kind) << 8); }

// Whether every pair an object of kind index `now` is admitted to, one of `before` was
// admitted to as well (so that changing kind needs no new pairs, only fewer).
bool AdmitsNoMore(int now, int before) {
  if (((now | before) & (kNeedsBodyCheck | kNeedsIgnoreCheck)) != 0) return now == before;
  auto admits = [](int k, int other) {
    return ((k >> 8) & other) != 0 && (KindsMetBy(other) & k & kAllKinds) != 0;
  };
  for (int other : {kStaticSolid, kStaticTrigger, kKinematicSolid, kRidingTrigger, kDynamicSolid}) {
    if (admits(now, other) && !admits(before, other)) return false;
  }
  return true;
}

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }

// Half the shape's smallest extent in its own frame: how far it can move without leaving
// a gap between its two poses.
float ReachOf(const btCollisionShape& shape) {
  btVector3 mn, mx;
  shape.getAabb(btTransform::getIdentity(), mn, mx);
  const btVector3 half = (mx - mn) * 0.5f;
  return std::min(half.x(), std::min(half.y(), half.z()));
}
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

void InsertBySerial(std::vector<ColliderRecord*>& list, ColliderRecord* r) {
  auto it = std::lower_bound(list.begin(), list.end(), r->serial,
                             [](const ColliderRecord* x, std::uint64_t s) { return x->serial < s; });
  list.insert(it, r);
}

void Erase(std::vector<ColliderRecord*>& list, ColliderRecord* r) {
  list.erase(std::remove(list.begin(), list.end(), r), list.end());
}

// Moves the records that are gone from `list` (kept in serial order) to `dead`, in one pass.
template <class T>
void Compact(std::vector<std::unique_ptr<T>>& list, std::vector<std::unique_ptr<T>>& dead) {
  auto keep = list.begin();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->registered) {
      if (keep != it) *keep = std::move(*it);
      ++keep;
    } else {
      dead.push_back(std::move(*it));
    }
  }
  list.erase(keep, list.end());
}

// Bullet's box tree with removal in constant time. Bullet drops an object's pairs by a walk
// over every pair in the world, twice per object, which made tearing down a scene whose
// bodies touch quadratic. A removed object leaves the tree at once (queries and new pairs
// no longer see it) and its proxy is kept, marked, until the pair cache is next read: one
// walk then drops the pairs of every object removed since (a lone removal takes Bullet's
// own walk), and frees the proxies. Until then the proxies stay allocated, so the pair
// cache's hash, which reads them, stays consistent, and no new proxy reuses an address.
class RetiringBroadphase final : public btDbvtBroadphase {
 public:
  RetiringBroadphase() { retired_.reserve(64); }
  // The world removed its objects first (and flushed): whatever is left only needs freeing.
  ~RetiringBroadphase() override { FreeRetired(); }

  void Retire(btBroadphaseProxy* handle) {
    auto* proxy = static_cast<btDbvtProxy*>(handle);
    m_sets[proxy->stage == STAGECOUNT ? 1 : 0].remove(proxy->leaf);
    // Unlinked from its stage's list as Bullet's own removal does it.
    if (proxy->links[0]) {
      proxy->links[0]->links[1] = proxy->links[1];
    } else {
      m_stageRoots[proxy->stage] = proxy->links[1];
    }
    if (proxy->links[1]) proxy->links[1]->links[0] = proxy->links[0];
    proxy->leaf = nullptr;
    proxy->links[0] = proxy->links[1] = nullptr;
    proxy->stage = kRetired;
    retired_.push_back(proxy);
    m_needcleanup = true;
  }

  // Drops the retired proxies' pairs (freeing their algorithms through `dispatcher`) and
  // frees the proxies.
  void Flush(btDispatcher* dispatcher) {
    if (retired_.empty()) return;
    btOverlappingPairCache* cache = getOverlappingPairCache();
    if (retired_.size() == 1) {
      cache->removeOverlappingPairsContainingProxy(retired_[0], dispatcher);
    } else {
      struct DropRetired : btOverlapCallback {
        bool processOverlap(btBroadphasePair& p) override {
          return static_cast<btDbvtProxy*>(p.m_pProxy0)->stage == kRetired ||
                 static_cast<btDbvtProxy*>(p.m_pProxy1)->stage == kRetired;
        }
      } drop;
      cache->processAllOverlappingPairs(&drop, dispatcher);
    }
    FreeRetired();
  }

  void calculateOverlappingPairs(btDispatcher* dispatcher) override {
    // Bullet's pair upkeep reads both proxies' tree leaves.
    Flush(dispatcher);
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
  }

 private:
  static constexpr int kRetired = -1;

  void FreeRetired() {
    for (btDbvtProxy* proxy : retired_) {
      proxy->~btDbvtProxy();
      btAlignedFree(proxy);
    }
    retired_.clear();
  }

  std::vector<btDbvtProxy*> retired_;
};

// Bullet's world with removal of a body in constant time: Bullet finds a body in its list
// of moving bodies by a linear search, which made tearing a scene down quadratic. The body
// keeps its slot in user index 3; the list changes exactly as Bullet's own removal changes
// it (the last entry takes the slot), so the simulation is the same.
class IndexedDynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  void addRigidBody(btRigidBody* body, int group, int mask) override {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    if (body->getCollisionShape() && !body->isStaticObject()) body->setUserIndex3(m_nonStaticRigidBodies.size() - 1);
  }
  // Bullet files a new object under its bare box, and the first step files every kinematic
  // one again under the box the step keeps (grown by the contact threshold): a scene's
  // worth of removals and insertions into the box tree right after loading it. Kinematic
  // objects enter under the step's box instead; the others keep Bullet's.
  void addCollisionObject(btCollisionObject* obj, int group, int mask) override {
    if (!obj->isKinematicObject() || !obj->getCollisionShape()) {
      btDiscreteDynamicsWorld::addCollisionObject(obj, group, mask);
      return;
    }
    obj->setWorldArrayIndex(m_collisionObjects.size());
    m_collisionObjects.push_back(obj);
    btVector3 mn, mx;
    obj->getCollisionShape()->getAabb(obj->getWorldTransform(), mn, mx);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    mn -= threshold;
    mx += threshold;
    obj->setBroadphaseHandle(getBroadphase()->createProxy(mn, mx, obj->getCollisionShape()->getShapeType(), obj,
                                                          group, mask, m_dispatcher1));
  }
  void removeRigidBody(btRigidBody* body) override {
    SwapRemove(m_nonStaticRigidBodies, body, body->getUserIndex3(),
               [](btRigidBody* b, int i) { b->setUserIndex3(i); });
    RemoveObject(body);
  }
  void removeCollisionObject(btCollisionObject* obj) override {
    if (auto* body = btRigidBody::upcast(obj)) {
      removeRigidBody(body);
    } else {
      RemoveObject(obj);
    }
  }

 private:
  // Takes `item` from its slot `i` as Bullet does (the last entry takes the slot), found by
  // a search when the slot does not hold it; `setIndex` keeps the stored slots right.
  template <class T, class SetIndex>
  static void SwapRemove(btAlignedObjectArray<T*>& list, T* item, int i, SetIndex setIndex) {
    if (i >= 0 && i < list.size() && list[i] == item) {
      const int last = list.size() - 1;
      list.swap(i, last);
      list.pop_back();
      if (i < last) setIndex(list[i], i);
    } else {
      list.remove(item);
    }
    setIndex(item, -1);
  }
  // As Bullet's own removal, the broadphase proxy retired instead of destroyed.
  void RemoveObject(btCollisionObject* obj) {
    if (btBroadphaseProxy* proxy = obj->getBroadphaseHandle()) {
      static_cast<RetiringBroadphase*>(getBroadphase())->Retire(proxy);
      obj->setBroadphaseHandle(nullptr);
    }
    SwapRemove(m_collisionObjects, obj, obj->getWorldArrayIndex(),
               [](btCollisionObject* o, int i) { o->setWorldArrayIndex(i); });
  }
};

}  // namespace

// Admits a broadphase pair when the layer bits (the proxies' collision groups and masks)
// and the kind bits agree; only objects flagged for it pay for the body and ignored-pair
// checks. Pairs it rejects are never formed, so neighbouring kinematic bodies cost nothing.
class PhysicsWorld::BroadphaseFilter : public btOverlapFilterCallback {
 public:
  explicit BroadphaseFilter(const PhysicsWorld& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
        (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) {
      return false;
    }
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const int k0 = o0->getUserIndex2(), k1 = o1->getUserIndex2();
    if ((k0 & (k1 >> 8) & kAllKinds) == 0 || (k1 & (k0 >> 8) & kAllKinds) == 0) return false;
    if (((k0 | k1) & (kNeedsBodyCheck | kNeedsIgnoreCheck)) == 0) return true;
    return world_.ObjectsMayInteract(o0, o1);
  }

 private:
  const PhysicsWorld& world_;
};

PhysicsWorld::PhysicsWorld()
    : memory_(BulletMemory::Install()),
      config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<RetiringBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<IndexedDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                    config_.get())),
      filter_(std::make_unique<BroadphaseFilter>(*this)) {
  world_->setGravity(ToBt(gravity_));
  // Only moving objects need their boxes refreshed, and the step refreshes every active
  // one itself: the world never refreshes a box the step will refresh again.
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
  for (auto* list : {&colliders_, &deadColliders_}) {
    for (auto& r : *list) {
      if (r->collider) r->collider->link_.record = nullptr;
      if (r->object && r->objectInWorld && !r->flierLeaf) world_->removeCollisionObject(r->object.get());
    }
  }
  for (auto* list : {&bodies_, &deadBodies_}) {
    for (auto& b : *list) {
      if (b->rigidbody) b->rigidbody->link_.record = nullptr;
      if (b->body && b->inBullet) world_->removeRigidBody(b->body.get());
    }
  }
  FlushRemovals();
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

// A step through 0..n-1 that visits every index once and jumps far between neighbours:
// coprime with n, near n times the golden ratio's fraction.
size_t PhysicsWorld::BuildOrderStride(size_t n) {
  if (n < 64) return 1;
  size_t s = static_cast<size_t>(static_cast<double>(n) * 0.6180339887);
  while (std::gcd(s, n) != 1) ++s;
  return s;
}

void PhysicsWorld::FlushRemovals() const {
  static_cast<RetiringBroadphase*>(broadphase_.get())->Flush(dispatcher_.get());
}

int PhysicsWorld::broadphasePairCount() const {
  FlushRemovals();
  return world_->getPairCache()->getNumOverlappingPairs();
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
  // Pairs already in the broadphase were admitted under the old matrix, and the masks of
  // the objects on both layers have changed.
  if (topologyDirty_) ResolveTopology();
  for (auto& r : colliders_) {
    if (!r->live() || (r->layer != a && r->layer != b)) continue;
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
  if (!ra || !rb || !ra->live() || !rb->live()) {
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
    if (ignore) ++r->ignoredCount; else --r->ignoredCount;
    if (r->object && r->objectInWorld) RefreshPairs(r->object.get());
    if (r->body && r->body->inWorld && !r->isTrigger) RefreshPairs(r->body->body.get());
  }
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
  const ColliderRecord* ra = a.link_.record;
  const ColliderRecord* rb = b.link_.record;
  if (!ra || !rb || !ra->live() || !rb->live()) return false;
  auto key = std::minmax(ra->serial, rb->serial);
  return std::binary_search(ignoredPairs_.begin(), ignoredPairs_.end(),
                            std::pair<std::uint64_t, std::uint64_t>{key.first, key.second});
}

void PhysicsWorld::ForgetIgnoredPairs(ColliderRecord& r) {
  if (r.ignoredCount == 0) return;
  for (const auto& p : ignoredPairs_) {
    if (p.first != r.serial && p.second != r.serial) continue;
    ColliderRecord* other = FindCollider(p.first == r.serial ? p.second : p.first);
    if (other) --other->ignoredCount;
  }
  ignoredPairs_.erase(std::remove_if(ignoredPairs_.begin(), ignoredPairs_.end(),
                                     [&](const auto& p) { return p.first == r.serial || p.second == r.serial; }),
                      ignoredPairs_.end());
  r.ignoredCount = 0;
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

// The slow half of the broadphase filter, for objects flagged by their kind bits.
bool PhysicsWorld::ObjectsMayInteract(const btCollisionObject* a, const btCollisionObject* b) const {
  const int ka = a->getUserIndex(), kb = b->getUserIndex();
  if ((ka != kColliderObject && ka != kBodyObject) || (kb != kColliderObject && kb != kBodyObject))
    return false;
  BodyRecord* ba = BodyOf(a);
  BodyRecord* bb = BodyOf(b);
  if (ba && ba == bb) return false;  // parts of one body
  if (((a->getUserIndex2() | b->getUserIndex2()) & kNeedsIgnoreCheck) == 0) return true;

  auto forEach = [](const btCollisionObject* o, int kind, auto&& fn) {
    if (kind == kColliderObject) return fn(*static_cast<ColliderRecord*>(o->getUserPointer()));
    for (ColliderRecord* r : static_cast<BodyRecord*>(o->getUserPointer())->built) {
      if (r && fn(*r)) return true;
    }
    return false;
  };
  return forEach(a, ka, [&](const ColliderRecord& ra) {
    return forEach(b, kb, [&](const ColliderRecord& rb) { return CollidersMayInteract(ra, rb); });
  });
}

void PhysicsWorld::FilterOf(const ColliderRecord& r, int& group, int& mask) const {
  group = static_cast<int>(1u << (r.layer & 31));
  mask = static_cast<int>(layerCollides_[r.layer & 31]);
}

void PhysicsWorld::FilterOf(const BodyRecord& b, int& group, int& mask) const {
  std::uint32_t g = 0, m = 0;
  for (const ColliderRecord* r : b.built) {
    if (!r) continue;
    g |= 1u << (r->layer & 31);
    m |= layerCollides_[r->layer & 31];
  }
  // A body of triggers only has an empty shape: it meets nothing itself.
  group = static_cast<int>(g);
  mask = static_cast<int>(m);
}

void PhysicsWorld::SetKind(ColliderRecord& r) {
  int kind = r.body ? kRidingTrigger : (r.isTrigger ? kStaticTrigger : kStaticSolid);
  int flags = r.body ? kNeedsBodyCheck : 0;
  if (r.ignoredCount > 0) flags |= kNeedsIgnoreCheck;
  r.object->setUserIndex2(KindIndex(kind) | flags);
}

void PhysicsWorld::SetKind(BodyRecord& b) {
  int flags = b.triggers.empty() ? 0 : kNeedsBodyCheck;
  for (const ColliderRecord* r : b.built) {
    if (r && r->ignoredCount > 0) flags |= kNeedsIgnoreCheck;
  }
  b.body->setUserIndex2(KindIndex(b.kinematic ? kKinematicSolid : kDynamicSolid) | flags);
}

ColliderRecord* PhysicsWorld::RecordOf(const btCollisionObject* obj, int childIndex) const {
  if (obj->getUserIndex() == kColliderObject) return static_cast<ColliderRecord*>(obj->getUserPointer());
  if (obj->getUserIndex() != kBodyObject) return nullptr;
  auto* b = static_cast<BodyRecord*>(obj->getUserPointer());
  const size_t i = childIndex < 0 ? 0 : static_cast<size_t>(childIndex);
  return i < b->built.size() ? b->built[i] : nullptr;
}

bool PhysicsWorld::IsSingleCollider(const btCollisionObject* obj) const {
  if (obj->getUserIndex() == kColliderObject) return true;
  return obj->getUserIndex() == kBodyObject && static_cast<const BodyRecord*>(obj->getUserPointer())->built.size() <= 1;
}

ColliderRecord* PhysicsWorld::FindCollider(std::uint64_t serial) const {
  auto it = std::lower_bound(colliders_.begin(), colliders_.end(), serial,
                             [](const std::unique_ptr<ColliderRecord>& r, std::uint64_t s) { return r->serial < s; });
  return it != colliders_.end() && (*it)->serial == serial && (*it)->registered ? it->get() : nullptr;
}

// --- registration -----------------------------------------------------------------------
// Components only flag what changed; the next step (or query, or body access) resolves the
// flagged records, so that adding, switching or removing many at once costs each one once.

void PhysicsWorld::MarkDirty(ColliderRecord& r) {
  topologyDirty_ = true;
  if (r.dirty) return;
  r.dirty = true;
  r.dirtyIndex = static_cast<int>(dirtyColliders_.size());
  dirtyColliders_.push_back(&r);
}

void PhysicsWorld::MarkDirty(BodyRecord& b) {
  topologyDirty_ = true;
  if (b.dirty) return;
  b.dirty = true;
  b.dirtyIndex = static_cast<int>(dirtyBodies_.size());
  dirtyBodies_.push_back(&b);
}

void PhysicsWorld::AddCollider(Collider& c) {
  if (ColliderRecord* r = c.link_.record) {
    if (r->active) return;
    // Back from the pool: the record, shape and object are as they were.
    r->active = true;
    r->sweepKnown = false;
    MarkDirty(*r);
    return;
  }
  auto r = std::make_unique<ColliderRecord>();
  r->world = this;
  r->collider = &c;
  r->serial = nextSerial_++;
  r->isTrigger = c.isTrigger();
  r->continuous = c.continuous();
  r->layer = c.gameObject().layer;
  r->parent = c.transform().parent();
  c.link_.record = r.get();
  MarkDirty(*r);
  if (r->continuous) continuous_.push_back(r.get());
  colliders_.push_back(std::move(r));
}

void PhysicsWorld::RemoveOwnObject(ColliderRecord& r) {
  if (r.flierLeaf) {
    fliers_.remove(r.flierLeaf);
    r.flierLeaf = nullptr;
  } else if (r.object && r.objectInWorld) {
    world_->removeCollisionObject(r.object.get());
  }
  r.objectInWorld = false;
}

void PhysicsWorld::AddOwnObject(ColliderRecord& r) {
  if (!r.object || r.objectInWorld) return;
  int group = 0, mask = 0;
  FilterOf(r, group, mask);
  SetKind(r);
  r.objectInWorld = true;
  if (IsFlier(r)) {
    r.flierProxy.m_clientObject = r.object.get();
    r.flierProxy.m_collisionFilterGroup = group;
    r.flierProxy.m_collisionFilterMask = mask;
    r.object->getCollisionShape()->getAabb(r.object->getWorldTransform(), r.flierMin, r.flierMax);
    r.flierReach = ReachOf(*r.object->getCollisionShape());
    r.flierTreeCentre = (r.flierMin + r.flierMax) * 0.5f;
    r.flierLeaf = fliers_.insert(btDbvtVolume::FromMM(r.flierMin, r.flierMax), &r);
    return;
  }
  world_->addCollisionObject(r.object.get(), group, mask);
}

void PhysicsWorld::Deactivate(ColliderRecord& r) {
  r.active = false;
  RemoveOwnObject(r);
  // Its body keeps it in its shape until the next resolve, which puts the same shape back
  // when the collider returns first; contacts and queries skip it meanwhile.
  if (r.body && !r.isTrigger) MarkDirty(*r.body);
  ForgetIgnoredPairs(r);
}

void PhysicsWorld::DestroyColliderRecord(ColliderRecord* r) {
  r->registered = false;
  r->active = false;
  r->collider = nullptr;
  RemoveOwnObject(*r);
  r->object.reset();
  if (r->dirty) dirtyColliders_[static_cast<size_t>(r->dirtyIndex)] = nullptr;
  if (BodyRecord* b = r->body) {
    Erase(b->solids, r);
    Erase(b->triggers, r);
    auto it = std::find(b->built.begin(), b->built.end(), r);
    if (it != b->built.end()) {
      // Its shape is part of the Bullet body's shape: the body leaves the world until it
      // is rebuilt without it.
      *it = nullptr;
      RemoveBodyFromWorld(*b);
      b->shapeDirty = true;
      MarkDirty(*b);
    }
    r->body = nullptr;
  }
  ForgetIgnoredPairs(*r);
  if (r->continuous) continuous_.erase(std::remove(continuous_.begin(), continuous_.end(), r), continuous_.end());
  compactColliders_ = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  ColliderRecord* r = c.link_.record;
  if (!r || !r->active) return;
  Deactivate(*r);
  EndContactsOf(*r);
}

void PhysicsWorld::ForgetCollider(Collider& c) {
  ColliderRecord* r = c.link_.record;
  if (!r) return;
  c.link_.record = nullptr;
  const bool touching = r->touchCount > 0;
  const std::uint64_t serial = r->serial;
  DestroyColliderRecord(r);
  if (touching) {
    // Dropped without exits (it is gone); the list keeps its places until the next step.
    for (Pair& p : touching_) {
      if (p.gone || (p.a != serial && p.b != serial)) continue;
      --p.sa.record->touchCount;
      --p.sb.record->touchCount;
      p.gone = true;
      ++goneTouching_;
    }
  }
}

void PhysicsWorld::ColliderTopologyChanged(Collider& c) {
  if (c.link_.record && c.link_.record->active) MarkDirty(*c.link_.record);
}

void PhysicsWorld::MarkCollidersBelow(Transform& t) {
  GameObject& go = t.gameObject();
  for (int i = 0; i < go.componentCount(); ++i) {
    if (auto* c = dynamic_cast<Collider*>(go.GetComponentAt(i))) {
      if (c->link_.record && c->link_.record->active && c->link_.world == this) MarkDirty(*c->link_.record);
    }
  }
  for (int i = 0; i < t.childCount(); ++i) MarkCollidersBelow(*t.GetChild(i));
}

void PhysicsWorld::AddRigidbody(Rigidbody& rb) {
  if (BodyRecord* b = rb.link_.record) {
    if (b->active) return;
    b->active = true;
  } else {
    auto owned = std::make_unique<BodyRecord>();
    owned->world = this;
    owned->rigidbody = &rb;
    owned->serial = nextSerial_++;
    rb.link_.record = owned.get();
    bodies_.push_back(std::move(owned));
  }
  BodyRecord& b = *rb.link_.record;
  MarkDirty(b);
  // Colliders below that are not attached yet (static ones, or ones enabled while the body
  // was away) may now belong to it.
  const bool complete = b.body && !b.solids.empty() && b.solids.size() + b.triggers.size() == 1 &&
                        rb.transform().childCount() == 0;
  if (!complete) MarkCollidersBelow(rb.transform());
}

void PhysicsWorld::DestroyBodyRecord(BodyRecord* b) {
  b->registered = false;
  b->active = false;
  b->rigidbody = nullptr;
  RemoveBodyFromWorld(*b);
  if (b->dirty) dirtyBodies_[static_cast<size_t>(b->dirtyIndex)] = nullptr;
  // Its colliders become static (or join a body further up) at the next resolve.
  for (auto* list : {&b->solids, &b->triggers}) {
    for (ColliderRecord* r : *list) {
      RemoveOwnObject(*r);
      r->object.reset();
      r->body = nullptr;
      r->childIndex = -1;
      if (r->active) MarkDirty(*r);
    }
  }
  b->solids.clear();
  b->triggers.clear();
  b->built.clear();
  compactBodies_ = true;
}

void PhysicsWorld::RemoveRigidbody(Rigidbody& rb) {
  BodyRecord* b = rb.link_.record;
  if (!b || !b->active) return;
  // Keep the velocity for when the body comes back.
  if (b->body) {
    rb.velocity_ = FromBt(b->body->getLinearVelocity());
    rb.angularVelocity_ = FromBt(b->body->getAngularVelocity());
  }
  b->active = false;
  RemoveBodyFromWorld(*b);
  for (ColliderRecord* r : b->triggers) RemoveOwnObject(*r);
  // Colliders that stay enabled become static (or join a body further up).
  for (auto* list : {&b->solids, &b->triggers}) {
    for (ColliderRecord* r : *list) {
      if (r->active) MarkDirty(*r);
    }
  }
}

void PhysicsWorld::ForgetRigidbody(Rigidbody& rb) {
  if (BodyRecord* b = rb.link_.record) {
    rb.link_.record = nullptr;
    DestroyBodyRecord(b);
  }
}

void PhysicsWorld::RigidbodyChanged(Rigidbody& rb) {
  BodyRecord* b = rb.link_.record;
  if (!b) return;
  // A body not built yet is built with its settings of the moment; one out of the world is
  // rebuilt when it comes back.
  // Rebuilt at the next resolve (or body access), so that switching many bodies at once
  // rebuilds them as one batch.
  b->shapeDirty = true;
  if (b->body) MarkDirty(*b);
}

btRigidBody* PhysicsWorld::BodyFor(Rigidbody& rb) {
  BodyRecord* b = rb.link_.record;
  if (!b || !b->active) return nullptr;
  if (topologyDirty_) ResolveTopology();
  if (!b->body || b->shapeDirty) RebuildBody(*b);
  if (refilterPairs_) RefilterPairs();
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
  if (b.inBullet) world_->updateSingleAabb(body);
  b.lastPosition = t.position();
  b.lastRotation = t.rotation();
  b.poseKnown = true;
  b.hasMovePosition = b.hasMoveRotation = false;
  PlaceAttachedTriggers(b, true);
  for (ColliderRecord* r : b.triggers) r->sweepKnown = false;
}

// --- building the Bullet side -----------------------------------------------------------

void PhysicsWorld::RefreshPairs(btCollisionObject* obj) {
  // Re-adding makes the broadphase ask the filter again about every overlapping pair, under
  // the object's new groups and masks.
  int group = 0, mask = 0;
  if (obj->getUserIndex() == kBodyObject) {
    auto* b = static_cast<BodyRecord*>(obj->getUserPointer());
    FilterOf(*b, group, mask);
    SetKind(*b);
    if (!b->inBullet) return;
    auto* body = static_cast<btRigidBody*>(obj);
    world_->removeRigidBody(body);
    world_->addRigidBody(body, group, mask);
  } else {
    auto* r = static_cast<ColliderRecord*>(obj->getUserPointer());
    FilterOf(*r, group, mask);
    SetKind(*r);
    if (r->flierLeaf) {
      // Fliers have no broadphase pairs: their filter is read at each step's query.
      r->flierProxy.m_collisionFilterGroup = group;
      r->flierProxy.m_collisionFilterMask = mask;
      return;
    }
    world_->removeCollisionObject(obj);
    world_->addCollisionObject(obj, group, mask);
  }
}

void PhysicsWorld::BuildOwnObject(ColliderRecord& r) {
  RemoveOwnObject(r);
  if (!r.object) r.object = std::make_unique<btCollisionObject>();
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
  r.builtAs = r.body ? ColliderRecord::Riding : ColliderRecord::Static;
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

void PhysicsWorld::PlaceAttachedTriggers(BodyRecord& b, bool refreshBoxes) {
  if (b.triggers.empty() || !b.body) return;
  const btTransform objectPose =
      b.offsetIsIdentity ? b.body->getWorldTransform() : b.body->getWorldTransform() * b.offset.inverse();
  for (ColliderRecord* r : b.triggers) {
    if (!r->object || !r->active) continue;
    r->object->setWorldTransform(objectPose * r->localPose);
    // During a step's sync the step itself refreshes the box (the object is active).
    if (!refreshBoxes || !r->objectInWorld) continue;
    if (r->flierLeaf) {
      RefreshFlierBox(*r);
    } else {
      world_->updateSingleAabb(r->object.get());
    }
  }
}

void PhysicsWorld::AddBodyToWorld(BodyRecord& b) {
  if (b.inWorld || !b.body) return;
  int group = 0, mask = 0;
  FilterOf(b, group, mask);
  SetKind(b);
  b.inWorld = true;
  // A kinematic body of triggers only meets nothing itself (its triggers do) and Bullet
  // has nothing to move: it stays out, where it costs the step nothing.
  b.inBullet = !(b.kinematic && b.built.empty());
  if (b.inBullet) world_->addRigidBody(b.body.get(), group, mask);
}

void PhysicsWorld::RemoveBodyFromWorld(BodyRecord& b) {
  if (!b.inWorld || !b.body) return;
  if (b.inBullet) world_->removeRigidBody(b.body.get());
  b.inWorld = false;
  b.inBullet = false;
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

// The Bullet body alone, shape and mass set when it is built.
void PhysicsWorld::CreateBody(BodyRecord& b) {
  btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, nullptr);
  info.m_friction = kDefaultFriction;
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserPointer(&b);
  b.body->setUserIndex(kBodyObject);
  b.body->setLinearVelocity(ToBt(b.rigidbody->velocity_));
  b.body->setAngularVelocity(ToBt(b.rigidbody->angularVelocity_));
}

void PhysicsWorld::RebuildBody(BodyRecord& b) {
  Rigidbody& rb = *b.rigidbody;
  Transform& t = rb.transform();
  const bool wasKinematic = b.body ? b.kinematic : rb.isKinematic();

  b.built.clear();
  for (ColliderRecord* r : b.solids) {
    if (!r->active) continue;
    r->childIndex = static_cast<int>(b.built.size());
    r->localPose = LocalPoseOf(t, *r);
    b.built.push_back(r);
  }
  for (ColliderRecord* r : b.triggers) {
    if (r->active) r->localPose = LocalPoseOf(t, *r);
  }

  // One collider on the body's own object is the body's shape, its centre the body's
  // centre of mass; anything else becomes a compound around the object's origin.
  btCollisionShape* shape = nullptr;
  std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
  if (b.built.size() == 1 && &b.built[0]->collider->transform() == &t) {
    shape = b.built[0]->shape.get();
    b.offset = b.built[0]->localPose;
    b.offsetIsIdentity = b.offset == btTransform::getIdentity();
  } else {
    b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.built.size()));
    for (ColliderRecord* r : b.built) b.compound->addChildShape(r->localPose, r->shape.get());
    shape = b.compound.get();
    b.offset.setIdentity();
    b.offsetIsIdentity = true;
  }

  b.kinematic = rb.isKinematic();
  const float mass = b.kinematic ? 0.f : rb.mass();
  btVector3 inertia(0, 0, 0);
  if (!b.kinematic) {
    if (b.built.empty()) {
      inertia = btVector3(1, 1, 1) * (0.1f * mass);
    } else {
      shape->calculateLocalInertia(mass, inertia);
    }
  }

  const btTransform pose = ObjectPose(t) * b.offset;
  if (!b.body) CreateBody(b);
  // A body that keeps its shape keeps its place in the broadphase (switching a scene's
  // bodies to kinematic at once then costs no removals and insertions); see below.
  const bool keepProxy = b.inBullet && b.body->getCollisionShape() == shape;
  if (!keepProxy) {
    RemoveBodyFromWorld(b);
    b.body->setCollisionShape(shape);
  }
  b.body->setMassProps(mass, inertia);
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

  if (rb.collisionDetectionMode() == CollisionDetectionMode::Continuous && !b.built.empty()) {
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
  if (keepProxy) {
    int group = 0, mask = 0;
    FilterOf(b, group, mask);
    const btBroadphaseProxy* proxy = b.body->getBroadphaseHandle();
    const int oldKind = b.body->getUserIndex2();
    SetKind(b);
    const int newKind = b.body->getUserIndex2();
    if (proxy->m_collisionFilterGroup != group || proxy->m_collisionFilterMask != mask ||
        !AdmitsNoMore(newKind, oldKind)) {
      // It may meet things it did not: only a new entry asks the broadphase again.
      RemoveBodyFromWorld(b);
    } else {
      // Its pairs that the new kind refuses go in one pass over the pair cache.
      if (newKind != oldKind) refilterPairs_ = true;
      world_->updateSingleAabb(b.body.get());
    }
  }
  AddBodyToWorld(b);
  // The old compound may be freed only once Bullet no longer points at it.
  oldCompound.reset();

  for (ColliderRecord* r : b.triggers) {
    if (!r->active) continue;
    if (!r->object || r->builtAs != ColliderRecord::Riding) BuildOwnObject(*r);
    AddOwnObject(*r);
  }
  PlaceAttachedTriggers(b, true);
}

// Puts a body that comes back unchanged (a pooled object) where its object now is, at
// rest relative to that pose, as a newly built body would be.
void PhysicsWorld::ReturnBody(BodyRecord& b) {
  Rigidbody& rb = *b.rigidbody;
  Transform& t = rb.transform();
  btRigidBody& body = *b.body;
  const btTransform pose = ObjectPose(t) * b.offset;
  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(pose);
  body.clearForces();
  if (b.kinematic) {
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    body.setLinearVelocity(ToBt(rb.velocity_) * body.getLinearFactor());
    body.setAngularVelocity(ToBt(rb.angularVelocity_) * body.getAngularFactor());
    body.forceActivationState(ACTIVE_TAG);
    body.activate(true);
  }
  b.lastPosition = t.position();
  b.lastRotation = t.rotation();
  b.poseKnown = true;
  b.hasMovePosition = b.hasMoveRotation = false;
  b.pendingAngularAcceleration.setZero();
  AddBodyToWorld(b);
  for (ColliderRecord* r : b.triggers) {
    if (!r->active) continue;
    if (!r->object || r->builtAs != ColliderRecord::Riding) BuildOwnObject(*r);
    AddOwnObject(*r);
    r->sweepKnown = false;
  }
  PlaceAttachedTriggers(b, true);
}

void PhysicsWorld::ResolveCollider(ColliderRecord& r) {
  Collider& c = *r.collider;
  Rigidbody* rb = c.GetComponentInParent<Rigidbody>();
  BodyRecord* want = rb && rb->link_.record && rb->link_.record->live() && rb->link_.world == this
                         ? rb->link_.record
                         : nullptr;
  const bool wantTrigger = c.isTrigger();
  r.parent = c.transform().parent();
  if (r.layer != c.gameObject().layer) {
    r.layer = c.gameObject().layer;
    if (r.body && !r.isTrigger) r.body->shapeDirty = true;  // its groups and masks changed
  }
  if (!r.shape) {
    r.scale = c.transform().lossyScale();
    r.shapeVersion = c.shapeVersion();
    r.shape = c.CreateShape(r.scale);
    r.shape->setUserPointer(&r);
  }
  if (want != r.body || wantTrigger != r.isTrigger) {
    // Its own object was made for the old role (flags, static or riding).
    RemoveOwnObject(r);
    r.object.reset();
    if (BodyRecord* old = r.body) {
      Erase(old->solids, &r);
      Erase(old->triggers, &r);
      std::replace(old->built.begin(), old->built.end(), &r, static_cast<ColliderRecord*>(nullptr));
      old->shapeDirty = true;
      MarkDirty(*old);
      r.body = nullptr;
      r.childIndex = -1;
    }
    r.isTrigger = wantTrigger;
    r.body = want;
    if (want) InsertBySerial(wantTrigger ? want->triggers : want->solids, &r);
  }
  if (r.body) {
    // The body decides whether its shape changed; it places its triggers.
    if (!r.isTrigger) r.body->shapeDirty |= std::find(r.body->built.begin(), r.body->built.end(), &r) == r.body->built.end();
    MarkDirty(*r.body);
    return;
  }
  if (!r.object || r.builtAs != ColliderRecord::Static) BuildOwnObject(r);
  PlaceOwnObject(r);
  AddOwnObject(r);
}

void PhysicsWorld::ResolveBody(BodyRecord& b) {
  if (!b.active) return;
  // Whether the step must follow colliders on other objects than the body's own.
  const Transform& t = b.rigidbody->transform();
  b.hasChildColliders = false;
  for (auto* list : {&b.solids, &b.triggers}) {
    for (const ColliderRecord* r : *list) b.hasChildColliders |= &r->collider->transform() != &t;
  }
  if (!b.body || b.shapeDirty) {
    RebuildBody(b);
    return;
  }
  // Unchanged when the enabled solids are still the ones it was built from.
  size_t n = 0;
  bool same = true;
  for (ColliderRecord* r : b.solids) {
    if (!r->active) continue;
    if (n >= b.built.size() || b.built[n] != r) {
      same = false;
      break;
    }
    ++n;
  }
  if (!same || n != b.built.size()) {
    RebuildBody(b);
  } else if (!b.inWorld) {
    ReturnBody(b);
  } else {
    for (ColliderRecord* r : b.triggers) {
      if (!r->active) continue;
      if (!r->object || r->builtAs != ColliderRecord::Riding) BuildOwnObject(*r);
      r->localPose = LocalPoseOf(b.rigidbody->transform(), *r);
      AddOwnObject(*r);
    }
    PlaceAttachedTriggers(b, true);
  }
}

void PhysicsWorld::ResolveTopology() {
  topologyDirty_ = false;
  if (compactColliders_) {
    compactColliders_ = false;
    Compact(colliders_, deadColliders_);
  }
  if (compactBodies_) {
    compactBodies_ = false;
    Compact(bodies_, deadBodies_);
  }
  // Resolving a collider may queue bodies (and never colliders); bodies queue nothing.
  for (size_t i = 0; i < dirtyColliders_.size(); ++i) {
    ColliderRecord* r = dirtyColliders_[i];
    if (!r) continue;
    r->dirty = false;
    if (r->live()) ResolveCollider(*r);
  }
  dirtyColliders_.clear();
  // A scene's bodies are registered in the order of their places, and Bullet's box tree,
  // fed neighbour after neighbour, grows deep; a spread-out (but fixed) order keeps it
  // shallow, which keeps loading linear.
  const size_t n = dirtyBodies_.size();
  const size_t stride = BuildOrderStride(n);
  // ...but their Bullet bodies are made in registration order, the order every pass over
  // the bodies takes, so that those passes walk memory forwards.
  if (stride > 1) {
    for (BodyRecord* b : dirtyBodies_) {
      if (b && b->registered && b->active && !b->body) CreateBody(*b);
    }
  }
  for (size_t i = 0, k = 0; i < n; ++i, k = (k + stride) % n) {
    BodyRecord* b = dirtyBodies_[k];
    if (!b) continue;
    b->dirty = false;
    if (b->registered) ResolveBody(*b);
  }
  dirtyBodies_.clear();
  topologyDirty_ = false;
}

// --- the step ---------------------------------------------------------------------------

void PhysicsWorld::SyncCollider(ColliderRecord& r) {
  if (!r.live()) return;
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
  if (r.body && r.isTrigger && !r.object) return;  // its body is not in the world yet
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
      if (r.flierLeaf) r.flierReach = ReachOf(*r.shape);
      if (r.objectInWorld && !r.flierLeaf) {
        // Cached algorithms were made for the old shape.
        broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(r.object->getBroadphaseHandle(),
                                                                    dispatcher_.get());
      }
    }
    if (r.body) {
      if (r.isTrigger) {
        r.localPose = LocalPoseOf(r.body->rigidbody->transform(), r);
      } else if (r.body->active) {
        RebuildBody(*r.body);
      } else {
        r.body->shapeDirty = true;
      }
    }
  }
  if (!r.body && r.object) PlaceOwnObject(r);
}

void PhysicsWorld::SyncBody(BodyRecord& b, float dt, bool stepFollows) {
  Rigidbody& rb = *b.rigidbody;
  Transform& t = rb.transform();
  btRigidBody& body = *b.body;

  // Colliders on child objects follow their objects' poses relative to the body.
  if (b.hasChildColliders) {
    bool childMoved = false;
    for (ColliderRecord* r : b.built) {
      if (!r || &r->collider->transform() == &t) continue;
      btTransform lp = LocalPoseOf(t, *r);
      if (!(lp == r->localPose)) {
        r->localPose = lp;
        if (b.compound) b.compound->updateChildTransform(r->childIndex, lp, false);
        childMoved = true;
      }
    }
    if (childMoved && b.compound) b.compound->recalculateLocalAabb();
    for (ColliderRecord* r : b.triggers) {
      if (r->active && &r->collider->transform() != &t) r->localPose = LocalPoseOf(t, *r);
    }
  }

  const Vector3 p = t.position();
  const Quaternion q = t.rotation();
  const bool moved = !b.poseKnown || !Same(p, b.lastPosition) || !Same(q, b.lastRotation);
  if (b.kinematic) {
    if (moved || b.hasMovePosition || b.hasMoveRotation) {
      Vector3 tp = b.hasMovePosition ? b.movePosition : p;
      Quaternion tq = b.hasMoveRotation ? b.moveRotation : q;
      body.setWorldTransform(b.offsetIsIdentity ? Pose(tp, tq) : Pose(tp, tq) * b.offset);
      // A kinematic body is always active: the step refreshes its box.
      if (!stepFollows && b.inBullet) world_->updateSingleAabb(&body);
    }
  } else {
    if (b.hasMovePosition || b.hasMoveRotation || moved) {
      Vector3 tp = b.hasMovePosition ? b.movePosition : p;
      Quaternion tq = b.hasMoveRotation ? b.moveRotation : q;
      btTransform pose = Pose(tp, tq) * b.offset;
      body.setWorldTransform(pose);
      body.setInterpolationWorldTransform(pose);
      body.activate(true);
      if (!stepFollows && b.inBullet) world_->updateSingleAabb(&body);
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
  PlaceAttachedTriggers(b, !stepFollows);
  if (stepFollows) b.preStepVelocity = FromBt(body.getLinearVelocity());
}

void PhysicsWorld::RefilterPairs() {
  refilterPairs_ = false;
  FlushRemovals();
  struct Refuse : btOverlapCallback {
    const btOverlapFilterCallback* filter;
    bool processOverlap(btBroadphasePair& p) override {
      return !filter->needBroadphaseCollision(p.m_pProxy0, p.m_pProxy1);
    }
  } refuse;
  refuse.filter = filter_.get();
  world_->getPairCache()->processAllOverlappingPairs(&refuse, dispatcher_.get());
}

void PhysicsWorld::SyncAll(bool stepFollows) {
  if (topologyDirty_) ResolveTopology();
  for (auto& r : colliders_) SyncCollider(*r);
  if (topologyDirty_) {
    ResolveTopology();
    for (auto& r : colliders_) SyncCollider(*r);
  }
  if (refilterPairs_) RefilterPairs();
  const float dt = lastDt_ > 0.f ? lastDt_ : Time::fixedDeltaTime();
  for (auto& b : bodies_) {
    if (b->body && b->inWorld) SyncBody(*b, dt, stepFollows);
  }
}

void PhysicsWorld::SyncTransforms() { SyncAll(false); }

void PhysicsWorld::SyncForQuery() {
  const std::int64_t frame = Time::frameCount();
  if (frame != querySyncFrame_ || topologyDirty_) {
    querySyncFrame_ = frame;
    SyncAll(false);
  }
  RefreshFlierTree();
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
      } else {
        // Its triggers stand where the sync before the step put them, the step refreshed
        // the boxes of those in the broadphase, and the fliers' boxes follow in the pass
        // that finds their contacts.
        continue;
      }
    } else if (b.body->isActive()) {
      const btTransform pose = b.body->getWorldTransform() * b.offset.inverse();
      t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
      b.lastPosition = t.position();
      b.lastRotation = t.rotation();
    }
    PlaceAttachedTriggers(b, true);
  }
}

void PhysicsWorld::FixedStep(float dt) {
  if (dt <= 0.f) return;
  lastDt_ = dt;
  SyncAll(true);  // also notes each body's velocity before the step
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
      RemoveCollider(*col);
    } else if (auto* rb = dynamic_cast<Rigidbody*>(c)) {
      RemoveRigidbody(*rb);
    }
  }
}

// --- contacts ---------------------------------------------------------------------------

namespace {
bool KeyLess(std::uint64_t a0, std::uint64_t b0, std::uint64_t a1, std::uint64_t b1) {
  return a0 != a1 ? a0 < a1 : b0 < b1;
}
}  // namespace

void PhysicsWorld::CompactTouching() {
  touchingByB_.clear();
  touchingScanned_ = false;
  if (goneTouching_ == 0) return;
  goneTouching_ = 0;
  touching_.erase(std::remove_if(touching_.begin(), touching_.end(), [](const Pair& p) { return p.gone; }),
                  touching_.end());
}

void PhysicsWorld::CollectContacts() {
  CompactTouching();
  // Which collider pairs touch, found without reading contact points: only the pairs that
  // begin touching (few per step) have theirs read, further down.
  found_.clear();
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    // Objects of one collider give the same records for every point: look them up once.
    const bool single = IsSingleCollider(o0) && IsSingleCollider(o1);
    ColliderRecord* s0 = single ? RecordOf(o0, -1) : nullptr;
    ColliderRecord* s1 = single ? RecordOf(o1, -1) : nullptr;
    if (single && (!s0 || !s1 || s0 == s1 || !s0->live() || !s1->live())) continue;
    const Found* last = nullptr;
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (pt.getDistance() >= kContactOffset) continue;
      ColliderRecord* r0 = single ? s0 : RecordOf(o0, pt.m_index0);
      ColliderRecord* r1 = single ? s1 : RecordOf(o1, pt.m_index1);
      if (!single && (!r0 || !r1 || r0 == r1 || !r0->live() || !r1->live())) continue;
      ColliderRecord* ra = r0->serial < r1->serial ? r0 : r1;
      ColliderRecord* rb = r0->serial < r1->serial ? r1 : r0;
      if (!last || last->a != ra->serial || last->b != rb->serial) {
        found_.push_back({ra->serial, rb->serial, static_cast<std::uint32_t>(found_.size()), ra, rb, m});
        last = &found_.back();
      }
      if (single) break;  // one touching point shows the pair
    }
  }
  MeetFliers();
  SortFound();
  // One pair per collider pair (a compound body may bring several manifolds).
  current_.clear();
  for (std::uint32_t i = 0; i < found_.size(); ++i) {
    const Found& f = found_[i];
    if (!current_.empty() && current_.back().a == f.a && current_.back().b == f.b) {
      ++current_.back().found;
      continue;
    }
    Pair& p = current_.emplace_back();
    p.a = f.a;
    p.b = f.b;
    p.sa.record = f.ra;
    p.sb.record = f.rb;
    p.sa.body = f.ra->body;
    p.sb.body = f.rb->body;
    p.sa.velocity = f.ra->body ? f.ra->body->preStepVelocity : Vector3{};
    p.sb.velocity = f.rb->body ? f.rb->body->preStepVelocity : Vector3{};
    p.trigger = f.ra->isTrigger || f.rb->isTrigger;
    p.first = i;
    p.found = 1;
  }
  SweepContinuousTriggers();

  entered_.clear();
  exited_.clear();
  auto enter = [&](const Pair& p) {
    Entered& e = entered_.emplace_back();
    e.a = p.a;
    e.b = p.b;
    e.contacts.count = 0;
    if (!p.trigger) ReadContacts(p, e.contacts);
  };
  size_t i = 0, j = 0;
  while (i < touching_.size() || j < current_.size()) {
    if (j == current_.size() ||
        (i < touching_.size() && KeyLess(touching_[i].a, touching_[i].b, current_[j].a, current_[j].b))) {
      if (touching_[i].announced) exited_.push_back(touching_[i]);
      ++i;
    } else if (i == touching_.size() || KeyLess(current_[j].a, current_[j].b, touching_[i].a, touching_[i].b)) {
      enter(current_[j]);
      ++j;
    } else {
      current_[j].announced = touching_[i].announced;
      if (!current_[j].announced) enter(current_[j]);
      ++i;
      ++j;
    }
  }
  for (const Pair& p : touching_) {
    --p.sa.record->touchCount;
    --p.sb.record->touchCount;
  }
  for (const Pair& p : current_) {
    ++p.sa.record->touchCount;
    ++p.sb.record->touchCount;
  }
  touching_.swap(current_);
}

// The touching points of a pair found this step, in the order of its manifolds and of
// their points, at most Collision::kMaxContacts.
void PhysicsWorld::ReadContacts(const Pair& p, Contacts& out) const {
  const btPersistentManifold* previous = nullptr;
  for (std::uint32_t e = p.first; e < p.first + p.found; ++e) {
    const btPersistentManifold* m = found_[e].manifold;
    if (m == previous) continue;  // points of two child pairs alternating in one manifold
    previous = m;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const bool single = IsSingleCollider(o0) && IsSingleCollider(o1);
    for (int j = 0; j < m->getNumContacts() && out.count < Collision::kMaxContacts; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (pt.getDistance() >= kContactOffset) continue;
      const ColliderRecord* r0 = RecordOf(o0, single ? -1 : pt.m_index0);
      const ColliderRecord* r1 = RecordOf(o1, single ? -1 : pt.m_index1);
      if (!r0 || !r1) continue;
      const bool swap = r0->serial > r1->serial;
      if ((swap ? r1 : r0)->serial != p.a || (swap ? r0 : r1)->serial != p.b) continue;
      const int k = out.count++;
      out.point[k] = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
      // Bullet's normal points from body1 towards body0; stored from b towards a.
      out.normalOnB[k] = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
      out.separation[k] = pt.getDistance();
    }
  }
}

namespace {

// Every object a swept trigger passes through, admitted by the broadphase filter.
class SweepCollector : public btCollisionWorld::ConvexResultCallback {
 public:
  using HitFn = void (*)(void* ctx, const btCollisionObject* obj, int child);
  SweepCollector(const btOverlapFilterCallback& filter, btBroadphaseProxy* self, HitFn fn, void* ctx)
      : filter_(filter), self_(self), fn_(fn), ctx_(ctx) {}
  // Others are taken where they are after the step; a trigger riding a body moved with it
  // (another bullet, often just where this one was), so the sweep leaves those to the
  // discrete test.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy == self_) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if ((o->getUserIndex2() & kRidingTrigger) != 0) return false;
    return filter_.needBroadphaseCollision(self_, proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& hit, bool) override {
    fn_(ctx_, hit.m_hitCollisionObject, hit.m_localShapeInfo ? hit.m_localShapeInfo->m_triangleIndex : -1);
    return m_closestHitFraction;  // unchanged: keep every hit along the path
  }

 private:
  const btOverlapFilterCallback& filter_;
  btBroadphaseProxy* self_;
  HitFn fn_;
  void* ctx_;
};

}  // namespace

void PhysicsWorld::SweepContinuousTriggers() {
  if (continuous_.empty()) return;
  const size_t discrete = current_.size();
  struct Ctx {
    PhysicsWorld* world;
    ColliderRecord* self;
    size_t discrete;
  };
  auto onHit = [](void* p, const btCollisionObject* obj, int child) {
    auto* ctx = static_cast<Ctx*>(p);
    ColliderRecord* other = ctx->world->RecordOf(obj, child);
    if (!other || other == ctx->self || !other->live()) return;
    if (!ctx->world->CollidersMayInteract(*ctx->self, *other)) return;
    ctx->world->AddSweptPair(*ctx->self, *other, ctx->discrete);
  };
  for (const auto& [self, other] : flierSwept_) {
    if (other && other != self && other->live() && CollidersMayInteract(*self, *other)) {
      AddSweptPair(*self, *other, discrete);
    }
  }
  for (ColliderRecord* r : continuous_) {
    if (r->flierLeaf) continue;  // met from its own side
    if (!r->live() || !r->isTrigger || !r->object || !r->objectInWorld) {
      r->sweepKnown = false;
      continue;
    }
    const btTransform to = r->object->getWorldTransform();
    if (r->sweepKnown && r->shape->isConvex()) {
      const float reach = ReachOf(*r->shape);
      // Within its own half size the poses of two steps overlap: nothing fits between.
      if ((to.getOrigin() - r->sweepFrom.getOrigin()).length2() > reach * reach) {
        Ctx ctx{this, r, discrete};
        SweepCollector cb(*filter_, r->object->getBroadphaseHandle(), onHit, &ctx);
        world_->convexSweepTest(static_cast<const btConvexShape*>(r->shape.get()), r->sweepFrom, to, cb);
      }
    }
    r->sweepFrom = to;
    r->sweepKnown = true;
  }
  // Keys are unique here (a swept pair already touching is not added twice).
  if (current_.size() != discrete) {
    std::sort(current_.begin(), current_.end(),
              [](const Pair& x, const Pair& y) { return KeyLess(x.a, x.b, y.a, y.b); });
  }
}

// The entries come in the dispatcher's order; sorting them by key groups each collider
// pair's manifolds, the order breaking ties (so no stable sort, and no buffer, is needed).
// They are small, so they are sorted in place.
void PhysicsWorld::SortFound() {
  auto less = [](const Found& x, const Found& y) {
    return x.a != y.a ? x.a < y.a : x.b != y.b ? x.b < y.b : x.order < y.order;
  };
  if (!std::is_sorted(found_.begin(), found_.end(), less)) std::sort(found_.begin(), found_.end(), less);
}

void PhysicsWorld::AddSweptPair(ColliderRecord& self, ColliderRecord& other, size_t discrete) {
  ColliderRecord* ra = self.serial < other.serial ? &self : &other;
  ColliderRecord* rb = self.serial < other.serial ? &other : &self;
  auto less = [](const Pair& x, const std::pair<std::uint64_t, std::uint64_t>& k) {
    return x.a != k.first ? x.a < k.first : x.b < k.second;
  };
  const std::pair<std::uint64_t, std::uint64_t> key{ra->serial, rb->serial};
  auto end = current_.begin() + static_cast<std::ptrdiff_t>(discrete);
  auto it = std::lower_bound(current_.begin(), end, key, less);
  if (it != end && it->a == key.first && it->b == key.second) return;
  for (size_t i = discrete; i < current_.size(); ++i) {
    if (current_[i].a == key.first && current_[i].b == key.second) return;
  }
  Pair& p = current_.emplace_back();
  p.a = ra->serial;
  p.b = rb->serial;
  p.sa.record = ra;
  p.sb.record = rb;
  p.sa.body = ra->body;
  p.sb.body = rb->body;
  if (ra->body) p.sa.velocity = ra->body->preStepVelocity;
  if (rb->body) p.sb.velocity = rb->body->preStepVelocity;
  p.trigger = true;
}

// --- fliers ------------------------------------------------------------------------------

namespace {

// A flier's leaf in its tree reaches this many times its motion since the last refresh
// ahead, so that a steady flier changes places in the tree only every few refreshes.
constexpr float kFlierLookAhead = 4.f;
constexpr float kFlierMargin = 0.05f;
// Moves longer than this in one step are jumps (a teleport), not a motion to look ahead on.
constexpr float kFlierLongestStride = 4.f;

// The children of the other object a probe touches (closer than the contact offset).
class TouchResult : public btManifoldResult {
 public:
  using TouchFn = void (*)(void* ctx, int child);
  TouchResult(const btCollisionObjectWrapper* probe, const btCollisionObjectWrapper* other, TouchFn fn, void* ctx)
      : btManifoldResult(probe, other), fn_(fn), ctx_(ctx) {}
  void addContactPoint(const btVector3&, const btVector3&, btScalar distance) override {
    if (distance < PhysicsWorld::kContactOffset) fn_(ctx_, m_index1);
  }

 private:
  TouchFn fn_;
  void* ctx_;
};

// Every child of one object a swept flier passes through.
class PassResult : public btCollisionWorld::ConvexResultCallback {
 public:
  using HitFn = void (*)(void* ctx, int child);
  PassResult(HitFn fn, void* ctx) : fn_(fn), ctx_(ctx) {}
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& hit, bool) override {
    fn_(ctx_, hit.m_localShapeInfo ? hit.m_localShapeInfo->m_triangleIndex : -1);
    return m_closestHitFraction;  // unchanged: keep every hit along the path
  }

 private:
  HitFn fn_;
  void* ctx_;
};

}  // namespace

bool PhysicsWorld::IsFlier(const ColliderRecord& r) {
  return r.continuous && r.isTrigger && r.body && r.object && r.object->getCollisionShape()->isConvex();
}

void PhysicsWorld::RefreshFlierBox(ColliderRecord& r) {
  r.object->getCollisionShape()->getAabb(r.object->getWorldTransform(), r.flierMin, r.flierMax);
  fliersStale_ = true;
}

// The steps find the fliers' contacts without their tree: it follows them only when a
// query is about to read it.
void PhysicsWorld::RefreshFlierTree() {
  if (!fliersStale_) return;
  fliersStale_ = false;
  for (ColliderRecord* r : continuous_) {
    if (!r->flierLeaf) continue;
    const btVector3 centre = (r->flierMin + r->flierMax) * 0.5f;
    btVector3 moved = centre - r->flierTreeCentre;
    if (moved.length2() > kFlierLongestStride * kFlierLongestStride) moved.setZero();
    r->flierTreeCentre = centre;
    btDbvtVolume volume = btDbvtVolume::FromMM(r->flierMin, r->flierMax);
    fliers_.update(r->flierLeaf, volume, moved * kFlierLookAhead, kFlierMargin);
  }
  fliers_.optimizeIncremental(1);
}

void PhysicsWorld::MeetFliers() {
  flierSwept_.clear();
  if (!fliers_.m_root) return;
  // One pass over the records (most of them pooled and idle) gathers the fliers' boxes.
  flierBoxes_.clear();
  std::uint32_t flierLayers = 0;
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  for (ColliderRecord* r : continuous_) {
    if (!r->flierLeaf || !r->live()) continue;
    RefreshFlierBox(*r);
    flierLayers |= 1u << (r->layer & 31);
    const btVector3 extent = r->flierMax - r->flierMin;
    // A box that is not one (a pose gone NaN) meets nothing, and stays out of the sort,
    // whose order it would break.
    if (!(extent.x() >= 0.f && extent.y() >= 0.f && extent.z() >= 0.f)) continue;
    FlierBox& box = flierBoxes_.emplace_back();
    for (int k = 0; k < 3; ++k) {
      box.min[k] = r->flierMin[k];
      box.max[k] = r->flierMax[k];
    }
    box.record = r;
    const btVector3 centre = (r->flierMin + r->flierMax) * 0.5f;
    lo.setMin(centre);
    hi.setMax(centre);
  }
  for (const FlierBox& box : flierBoxes_) MeetFlier(*box.record);
  bool fliersMeet = false;
  for (int layer = 0; layer < 32 && !fliersMeet; ++layer) {
    fliersMeet = (flierLayers >> layer & 1u) != 0 && (layerCollides_[layer] & flierLayers) != 0;
  }
  if (!fliersMeet) return;
  // Fliers among themselves: their boxes sorted along the axis they are most spread on,
  // each tested only against those that overlap it on that axis. (Their tree, fattened
  // along their motion for cheap upkeep, would test far more pairs.)
  const int axis = (hi - lo).maxAxis();
  std::sort(flierBoxes_.begin(), flierBoxes_.end(),
            [axis](const FlierBox& x, const FlierBox& y) { return x.min[axis] < y.min[axis]; });
  const size_t n = flierBoxes_.size();
  for (size_t i = 0; i < n; ++i) {
    const FlierBox& x = flierBoxes_[i];
    for (size_t j = i + 1; j < n && flierBoxes_[j].min[axis] <= x.max[axis]; ++j) {
      const FlierBox& y = flierBoxes_[j];
      if (x.min[0] > y.max[0] || x.max[0] < y.min[0] || x.min[1] > y.max[1] || x.max[1] < y.min[1] ||
          x.min[2] > y.max[2] || x.max[2] < y.min[2]) {
        continue;
      }
      ColliderRecord* a = x.record->serial < y.record->serial ? x.record : y.record;
      ColliderRecord* b = a == x.record ? y.record : x.record;
      if (!filter_->needBroadphaseCollision(&a->flierProxy, &b->flierProxy)) continue;
      TestFlierAgainst(*a, *b->object, true, false);
    }
  }
}

// What one flier touches at its pose after the step, and what it passed through on its way
// there from its pose after the last step. Other riding triggers moved with their bodies (a
// neighbouring bullet was often just where this one passed): those it meets only where they
// overlap now.
void PhysicsWorld::MeetFlier(ColliderRecord& r) {
  const btCollisionObject& self = *r.object;
  const btTransform to = self.getWorldTransform();
  btVector3 mn = r.flierMin, mx = r.flierMax;
  bool swept = false;
  if (r.sweepKnown) {
    // Within its own half size the poses of two steps overlap: nothing fits between.
    if ((to.getOrigin() - r.sweepFrom.getOrigin()).length2() > r.flierReach * r.flierReach) {
      swept = true;
      btVector3 smn, smx;
      self.getCollisionShape()->getAabb(r.sweepFrom, smn, smx);
      mn.setMin(smn);
      mx.setMax(smx);
    }
  }

  struct Walker : btDbvt::ICollide {
    PhysicsWorld* world;
    ColliderRecord* self;
    bool swept;
    void Process(const btDbvtNode* leaf) override {
      auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
      const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (!world->filter_->needBroadphaseCollision(&self->flierProxy, proxy)) return;
      const bool touch = TestAabbAgainstAabb2(self->flierMin, self->flierMax, proxy->m_aabbMin, proxy->m_aabbMax);
      const bool pass = swept && (other->getUserIndex2() & kRidingTrigger) == 0;
      if (touch || pass) world->TestFlierAgainst(*self, *other, touch, pass);
    }
  } walker;
  walker.world = this;
  walker.self = &r;
  walker.swept = swept;
  const btDbvtVolume volume = btDbvtVolume::FromMM(mn, mx);
  for (const btDbvt* tree : {&broadphase_->m_sets[0], &broadphase_->m_sets[1]}) {
    if (tree->m_root) tree->collideTVNoStackAlloc(tree->m_root, volume, dbvtStack_, walker);
  }
  r.sweepFrom = to;
  r.sweepKnown = true;
}

void PhysicsWorld::TestFlierAgainst(ColliderRecord& r, const btCollisionObject& other, bool touchTest, bool swept) {
  struct Ctx {
    PhysicsWorld* world;
    ColliderRecord* self;
    const btCollisionObject* other;
  } ctx{this, &r, &other};
  btCollisionObject& self = *r.object;
  if (touchTest) {
    auto touched = [](void* p, int child) {
      auto* c = static_cast<Ctx*>(p);
      ColliderRecord* o = c->world->RecordOf(c->other, child);
      if (!o || o == c->self || !o->live() || !c->world->CollidersMayInteract(*c->self, *o)) return;
      ColliderRecord* ra = c->self->serial < o->serial ? c->self : o;
      ColliderRecord* rb = c->self->serial < o->serial ? o : c->self;
      std::vector<Found>& found = c->world->found_;
      // Several points on one child show one pair.
      if (!found.empty() && found.back().a == ra->serial && found.back().b == rb->serial) return;
      found.push_back({ra->serial, rb->serial, static_cast<std::uint32_t>(found.size()), ra, rb, nullptr});
    };
    btCollisionObjectWrapper w0(nullptr, self.getCollisionShape(), &self, self.getWorldTransform(), -1, -1);
    btCollisionObjectWrapper w1(nullptr, other.getCollisionShape(), &other, other.getWorldTransform(), -1, -1);
    if (btCollisionAlgorithm* algo = dispatcher_->findAlgorithm(&w0, &w1, nullptr, BT_CLOSEST_POINT_ALGORITHMS)) {
      TouchResult result(&w0, &w1, touched, &ctx);
      algo->processCollision(&w0, &w1, world_->getDispatchInfo(), &result);
      algo->~btCollisionAlgorithm();
      dispatcher_->freeCollisionAlgorithm(algo);
    }
  }
  if (swept) {
    auto passed = [](void* p, int child) {
      auto* c = static_cast<Ctx*>(p);
      c->world->flierSwept_.emplace_back(c->self, c->world->RecordOf(c->other, child));
    };
    PassResult result(passed, &ctx);
    auto* target = const_cast<btCollisionObject*>(&other);
    btCollisionWorld::objectQuerySingle(static_cast<const btConvexShape*>(self.getCollisionShape()), r.sweepFrom,
                                        self.getWorldTransform(), target, other.getCollisionShape(),
                                        other.getWorldTransform(), result,
                                        world_->getDispatchInfo().m_allowedCcdPenetration);
  }
}

void PhysicsWorld::RayTestFliers(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) {
  if (!fliers_.m_root) return;
  const btVector3 path = to - from;
  const btScalar length = path.length();
  if (!(length > 0.f)) return;
  const btVector3 dir = path / length;
  btVector3 inverse;
  unsigned int signs[3];
  for (int i = 0; i < 3; ++i) {
    inverse[i] = dir[i] == 0.f ? BT_LARGE_FLOAT : 1.f / dir[i];
    signs[i] = inverse[i] < 0.f;
  }
  struct Tester : btDbvt::ICollide {
    btCollisionWorld::RayResultCallback* cb;
    btTransform from, to;
    void Process(const btDbvtNode* leaf) override {
      auto* r = static_cast<ColliderRecord*>(leaf->data);
      if (!cb->needsCollision(&r->flierProxy)) return;
      btCollisionObject* obj = r->object.get();
      btCollisionWorld::rayTestSingle(from, to, obj, obj->getCollisionShape(), obj->getWorldTransform(), *cb);
    }
  } tester;
  tester.cb = &cb;
  tester.from = btTransform(btQuaternion::getIdentity(), from);
  tester.to = btTransform(btQuaternion::getIdentity(), to);
  fliers_.rayTestInternal(fliers_.m_root, from, to, inverse, signs, length, btVector3(0, 0, 0), btVector3(0, 0, 0),
                          dbvtStack_, tester);
}

void PhysicsWorld::SetContinuous(Collider& c, bool continuous) {
  ColliderRecord* r = c.link_.record;
  if (!r || r->continuous == continuous) return;
  // A riding trigger moves between the broadphase and the fliers' tree.
  const bool placed = r->objectInWorld;
  if (placed) RemoveOwnObject(*r);
  r->continuous = continuous;
  r->sweepKnown = false;
  if (continuous) {
    continuous_.push_back(r);
  } else {
    continuous_.erase(std::remove(continuous_.begin(), continuous_.end(), r), continuous_.end());
  }
  if (placed) AddOwnObject(*r);
}

void PhysicsWorld::DispatchContacts() {
  ++dispatching_;
  // Exits first, so that leaving one zone and entering the next in the same step ends
  // with the state of the zone entered.
  for (size_t i = 0; i < exited_.size(); ++i) {
    Pair p = exited_[i];
    Deliver(p, false, nullptr);
    DrainExits();
  }
  for (size_t i = 0; i < entered_.size(); ++i) {
    const std::uint64_t a = entered_[i].a, b = entered_[i].b;
    auto it = std::lower_bound(touching_.begin(), touching_.end(), std::make_pair(a, b),
                               [](const Pair& x, const std::pair<std::uint64_t, std::uint64_t>& k) {
                                 return x.a != k.first ? x.a < k.first : x.b < k.second;
                               });
    // Gone already: a callback before this one disabled or destroyed one of the two.
    if (it == touching_.end() || it->a != a || it->b != b || it->announced || it->gone) continue;
    it->announced = true;
    Pair p = *it;
    Deliver(p, true, &entered_[i].contacts);
    DrainExits();
  }
  --dispatching_;
}

void PhysicsWorld::EndContactsOf(ColliderRecord& r) {
  const std::uint64_t serial = r.serial;
  // Its pairs are marked gone and leave the list in one pass later, so that a scene's
  // worth of colliders leaving at once does not shift the list once per pair.
  auto end = [&](Pair& p) {
    if (p.gone) return;
    --p.sa.record->touchCount;
    --p.sb.record->touchCount;
    if (p.announced) pendingExits_.push_back({p});
    p.gone = true;
    ++goneTouching_;
  };
  if (r.touchCount == 0) {
    // Nothing to end.
  } else if (touchingScanned_) {
    // Several colliders leave before the next step: their pairs are found through an
    // index by second collider (the list itself is sorted by the first).
    if (touchingByB_.empty()) {
      touchingByB_.resize(touching_.size());
      std::iota(touchingByB_.begin(), touchingByB_.end(), 0u);
      std::sort(touchingByB_.begin(), touchingByB_.end(), [&](std::uint32_t x, std::uint32_t y) {
        return KeyLess(touching_[x].b, touching_[x].a, touching_[y].b, touching_[y].a);
      });
    }
    // In the list's order: pairs where it is second have the smaller first collider.
    auto b = std::lower_bound(touchingByB_.begin(), touchingByB_.end(), serial,
                              [&](std::uint32_t x, std::uint64_t s) { return touching_[x].b < s; });
    for (; b != touchingByB_.end() && touching_[*b].b == serial; ++b) end(touching_[*b]);
    auto a = std::lower_bound(touching_.begin(), touching_.end(), serial,
                              [](const Pair& x, std::uint64_t s) { return x.a < s; });
    for (; a != touching_.end() && a->a == serial; ++a) end(*a);
  } else {
    for (size_t i = 0; i < touching_.size() && r.touchCount > 0; ++i) {
      Pair& p = touching_[i];
      if (p.a == serial || p.b == serial) end(p);
    }
    touchingScanned_ = true;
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
    Deliver(p, false, nullptr);
  }
  pendingExits_.clear();
}

void PhysicsWorld::Deliver(const Pair& p, bool enter, const Contacts* contacts) {
  DeliverTo(p.sa, p.sb, p, true, enter, contacts);
  DeliverTo(p.sb, p.sa, p, false, enter, contacts);
}

void PhysicsWorld::DeliverTo(const Side& self, const Side& other, const Pair& p, bool selfIsA,
                             bool enter, const Contacts* contacts) {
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
    if (enter && contacts) {
      collision.count_ = contacts->count;
      for (int k = 0; k < contacts->count; ++k) {
        ContactPoint& cp = collision.points_[k];
        cp.point = FromBt(contacts->point[k]);
        cp.normal = FromBt(selfIsA ? contacts->normalOnB[k] : -contacts->normalOnB[k]);
        cp.separation = contacts->separation[k];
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
  if (!r.live() || !r.collider) return false;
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
  RayTestFliers(from, to, cb);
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
  RayTestFliers(from, to, cb);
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
    bool fliers = false;  // leaves of the fliers' tree hold records, not proxies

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
      auto* obj = fliers ? static_cast<ColliderRecord*>(leaf->data)->object.get()
                         : static_cast<btCollisionObject*>(static_cast<btBroadphaseProxy*>(leaf->data)->m_clientObject);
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
  for (const btDbvt* tree : {&broadphase_->m_sets[0], &broadphase_->m_sets[1], &fliers_}) {
    walker.fliers = tree == &fliers_;
    if (tree->m_root) tree->collideTVNoStackAlloc(tree->m_root, volume, dbvtStack_, walker);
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

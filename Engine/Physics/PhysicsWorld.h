#pragma once
// One engine's physics: a Bullet world that each fixed step syncs moved static and
// kinematic colliders, steps once by the engine's fixed step, writes dynamic poses back
// to their transforms and dispatches contact enter/exit callbacks. Same inputs and same
// steps give bit-identical results within one build (no clocks, every list in
// registration order).
//
// Continuous triggers riding bodies (bullets, by the thousand) never enter Bullet's
// broadphase: each step every one of them asks the broadphase what it touches or passed
// through, and one sorted sweep over their boxes finds the pairs among them. Their own box
// tree, fattened along their motion, serves the queries and is brought up to date only
// when a query comes. Nothing pays for pairs of bullets that cannot meet, nor for a ray
// test through the crowd.
//
// Costs follow the content: records live as long as their components (a pooled object
// leaves and re-enters the world without rebuilding anything), changes are queued and
// resolved once per record, pairs that cannot interact are refused by the broadphase, and
// a steady step allocates nothing.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Math.h"
#include "Engine/Physics/Collision.h"
#include "Engine/Physics/QueryTriggerInteraction.h"
#include "Engine/Physics/RaycastHit.h"

namespace engine {

class Collider;
class Rigidbody;
struct BodyRecord;
struct ColliderRecord;

class PhysicsWorld final : public EngineSystem {
 public:
  // Contacts closer than this count as touching (what keeps resting pairs from
  // flickering between enter and exit).
  static constexpr float kContactOffset = 0.01f;

  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The engine's world, added to it on first use.
  static PhysicsWorld& Of(Engine& engine);
  // The running engine's world (created on first use); nullptr without a running engine.
  static PhysicsWorld* Current();

  void FixedStep(float dt) override;
  void OnObjectDestroyed(GameObject& obj) override;

  Vector3 gravity() const { return gravity_; }
  void SetGravity(Vector3 g);
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool GetIgnoreLayerCollision(int a, int b) const;
  // Lasts while both colliders stay registered (disabling either forgets it).
  void IgnoreCollision(Collider& a, Collider& b, bool ignore);
  bool GetIgnoreCollision(const Collider& a, const Collider& b) const;
  bool queriesHitTriggers() const { return queriesHitTriggers_; }
  void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

  bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance,
               int layerMask, QueryTriggerInteraction triggers);
  // Every hit, nearest first, into `out` (cleared first).
  void RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& out,
                  float maxDistance, int layerMask, QueryTriggerInteraction triggers);
  int OverlapSphere(Vector3 centre, float radius, std::span<Collider*> results, int layerMask,
                    QueryTriggerInteraction triggers);
  int OverlapCapsule(Vector3 p0, Vector3 p1, float radius, std::span<Collider*> results,
                     int layerMask, QueryTriggerInteraction triggers);
  // Pushes transform changes into the Bullet world now (queries do it once per frame).
  void SyncTransforms();

  std::int64_t stepCount() const { return stepCount_; }
  float lastStepDt() const { return lastDt_; }
  int touchingPairCount() const { return static_cast<int>(touching_.size() - goneTouching_); }
  // Pairs the broadphase admitted (the work the narrowphase does each step).
  int broadphasePairCount() const;
  // Bodies registered together enter Bullet in this order (what keeps its box tree
  // shallow): the k-th built is number (k * stride) % n of the n, in registration order.
  static size_t BuildOrderStride(size_t n);
  btDiscreteDynamicsWorld& bulletWorld() {
    FlushRemovals();
    return *world_;
  }

  // --- called by the components -----------------------------------------------------
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);  // ends its contacts with exit callbacks
  void ForgetCollider(Collider& c);  // the component is being freed
  void ColliderTopologyChanged(Collider& c);
  void SetContinuous(Collider& c, bool continuous);
  void AddRigidbody(Rigidbody& rb);
  void RemoveRigidbody(Rigidbody& rb);
  void ForgetRigidbody(Rigidbody& rb);
  void RigidbodyChanged(Rigidbody& rb);  // mass, kinematic, constraints, ccd, gravity
  // The body's Bullet body, built now if needed; nullptr when it is not in the world.
  btRigidBody* BodyFor(Rigidbody& rb);
  // Moves body and transform at once.
  void Teleport(Rigidbody& rb, const Vector3* position, const Quaternion* rotation);

 private:
  struct Side {
    ColliderRecord* record = nullptr;
    BodyRecord* body = nullptr;
    Vector3 velocity;
  };
  // A touching collider pair. Small, because the touching set is rebuilt, sorted and
  // compared every step; contact points are read from Bullet only for pairs that begin.
  struct Pair {
    // User-provided, so that a new pair is not zero-filled first.
    Pair() {}
    std::uint64_t a = 0, b = 0;  // collider serials, a < b
    Side sa, sb;
    bool trigger = false;
    bool announced = false;  // enter delivered (so an exit is owed)
    bool gone = false;       // ended since the step (leaves touching_ at the next one)
    // Its manifolds this step: found_[first, first + found) (none for swept pairs).
    std::uint32_t first = 0, found = 0;
  };
  // One collider pair seen in one manifold, in the dispatcher's order.
  struct Found {
    std::uint64_t a, b;
    std::uint32_t order;
    ColliderRecord* ra;
    ColliderRecord* rb;
    const btPersistentManifold* manifold;
  };
  struct Contacts {
    Contacts() {}
    int count = 0;  // only these are set
    std::array<btVector3, Collision::kMaxContacts> point;
    std::array<btVector3, Collision::kMaxContacts> normalOnB;  // from b towards a
    std::array<float, Collision::kMaxContacts> separation;
  };
  struct Entered {
    std::uint64_t a, b;
    Contacts contacts;
  };
  struct PendingExit {
    Pair pair;
  };
  class BroadphaseFilter;
  class ContactCollector;
  friend class BroadphaseFilter;

  // Drops the pairs of objects taken out since the pair cache was last read (removals
  // batch themselves: a scene's teardown walks the pairs once).
  void FlushRemovals() const;
  static bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1);

  // A step follows: boxes of active objects are left to the step to refresh.
  void SyncAll(bool stepFollows);
  void MarkDirty(ColliderRecord& r);
  void MarkDirty(BodyRecord& b);
  void MarkCollidersBelow(Transform& t);
  void ResolveTopology();
  void ResolveCollider(ColliderRecord& r);
  void ResolveBody(BodyRecord& b);
  void SyncCollider(ColliderRecord& r);
  void SyncBody(BodyRecord& b, float dt, bool stepFollows);
  void CreateBody(BodyRecord& b);
  void RebuildBody(BodyRecord& b);
  void ReturnBody(BodyRecord& b);
  void AddBodyToWorld(BodyRecord& b);
  void RemoveBodyFromWorld(BodyRecord& b);
  void BuildOwnObject(ColliderRecord& r);
  void AddOwnObject(ColliderRecord& r);
  void RemoveOwnObject(ColliderRecord& r);
  void Deactivate(ColliderRecord& r);
  void ForgetIgnoredPairs(ColliderRecord& r);
  void RefreshPairs(btCollisionObject* obj);
  // Drops the broadphase pairs the filter now refuses (bodies that changed kind in place).
  void RefilterPairs();
  void FilterOf(const ColliderRecord& r, int& group, int& mask) const;
  void FilterOf(const BodyRecord& b, int& group, int& mask) const;
  void SetKind(ColliderRecord& r);
  void SetKind(BodyRecord& b);
  void PlaceOwnObject(ColliderRecord& r);
  void PlaceAttachedTriggers(BodyRecord& b, bool refreshBoxes);
  void WriteBack();
  void CollectContacts();
  void SortFound();
  void ReadContacts(const Pair& p, Contacts& out) const;
  void SweepContinuousTriggers();
  static bool IsFlier(const ColliderRecord& r);
  void RefreshFlierBox(ColliderRecord& r);
  void RefreshFlierTree();
  void MeetFliers();
  void MeetFlier(ColliderRecord& r);
  // Touching points of `r`'s object with `other` (children of a compound told apart) go to
  // found_; the children it passed through from r.sweepFrom, when `swept`, to flierSwept_.
  void TestFlierAgainst(ColliderRecord& r, const btCollisionObject& other, bool touchTest, bool swept);
  void RayTestFliers(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb);
  void AddSweptPair(ColliderRecord& self, ColliderRecord& other, size_t discrete);
  void DispatchContacts();
  void EndContactsOf(ColliderRecord& r);
  void CompactTouching();
  void DrainExits();
  void Deliver(const Pair& p, bool enter, const Contacts* contacts);
  void DeliverTo(const Side& self, const Side& other, const Pair& p, bool selfIsA, bool enter,
                 const Contacts* contacts);
  void DestroyColliderRecord(ColliderRecord* r);
  void DestroyBodyRecord(BodyRecord* b);
  void SyncForQuery();

  bool CollidersMayInteract(const ColliderRecord& a, const ColliderRecord& b) const;
  bool ObjectsMayInteract(const btCollisionObject* a, const btCollisionObject* b) const;
  ColliderRecord* RecordOf(const btCollisionObject* obj, int childIndex) const;
  bool IsSingleCollider(const btCollisionObject* obj) const;
  BodyRecord* BodyOf(const btCollisionObject* obj) const;
  bool PassesQuery(const ColliderRecord& r, int layerMask, QueryTriggerInteraction q) const;
  void FillHit(RaycastHit& hit, const ColliderRecord& r, const btVector3& point,
               const btVector3& normal, float distance) const;
  int Overlap(btCollisionObject& probe, std::span<Collider*> results, int layerMask,
              QueryTriggerInteraction triggers);
  ColliderRecord* FindCollider(std::uint64_t serial) const;

  bool memory_;  // Bullet allocates from the engine's recycling pool (first, before Bullet)
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<BroadphaseFilter> filter_;

  // Records in serial order (binary-searchable by serial); records whose component is gone
  // stay until the next resolve moves them all out in one pass.
  std::vector<std::unique_ptr<ColliderRecord>> colliders_;
  std::vector<std::unique_ptr<BodyRecord>> bodies_;
  bool compactColliders_ = false;
  bool compactBodies_ = false;
  // Records whose component is gone, kept until no pending callback can refer to them.
  std::vector<std::unique_ptr<ColliderRecord>> deadColliders_;
  std::vector<std::unique_ptr<BodyRecord>> deadBodies_;
  std::uint64_t nextSerial_ = 1;
  // Records changed since the last resolve (a slot is nulled when its record goes).
  std::vector<ColliderRecord*> dirtyColliders_;
  std::vector<BodyRecord*> dirtyBodies_;
  bool topologyDirty_ = false;
  bool refilterPairs_ = false;
  std::vector<ColliderRecord*> continuous_;
  btDbvt fliers_;
  bool fliersStale_ = false;  // some flier moved since its tree was last brought up to date
  struct FlierBox {
    float min[3], max[3];
    ColliderRecord* record;
  };
  std::vector<FlierBox> flierBoxes_;  // the live fliers, gathered each step
  // Swept pairs of fliers found this step, before the touching pairs are known.
  std::vector<std::pair<ColliderRecord*, ColliderRecord*>> flierSwept_;

  Vector3 gravity_{0.f, -9.81f, 0.f};
  std::uint64_t gravityVersion_ = 1;
  std::array<std::uint32_t, 32> layerCollides_{};
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ignoredPairs_;  // sorted
  bool queriesHitTriggers_ = true;

  std::vector<Found> found_;
  std::vector<Pair> touching_;  // sorted by (a, b); ended pairs stay, marked, until the next step
  size_t goneTouching_ = 0;
  // Built when a second collider leaves between steps: touching_ indices by (b, a).
  std::vector<std::uint32_t> touchingByB_;
  bool touchingScanned_ = false;  // a collider left since the step
  std::vector<Pair> current_;
  std::vector<Entered> entered_;
  std::vector<Pair> exited_;
  std::vector<PendingExit> pendingExits_;
  int dispatching_ = 0;

  std::int64_t stepCount_ = 0;
  float lastDt_ = 0.f;
  std::int64_t querySyncFrame_ = -1;

  // Reused by the overlap queries.
  btAlignedObjectArray<const btDbvtNode*> dbvtStack_;
};

}  // namespace engine

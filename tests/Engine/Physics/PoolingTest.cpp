// Objects with colliders switched off and on again, the way a pool recycles bullets: they
// leave the world with exit callbacks and come back with the same Bullet body and shape,
// meeting what is where they come back and nothing that was where they left.
#include "Engine/Physics/BulletMemory.h"
#include "tests/Engine/Physics/PhysicsTestSupport.h"

namespace engine::test {
namespace {

class PoolingTest : public PhysicsTest {};

enum class BulletKind { KinematicTrigger, KinematicSolid, DynamicSolid };

struct PoolCase {
  const char* name;
  BulletKind kind;
  const char* enter;  // the journal line of touching a target, with "%" for the target
  const char* exit;
};

std::string Line(const char* pattern, const std::string& target) {
  std::string s = pattern;
  s.replace(s.find('%'), 1, target);
  return s;
}

class PoolReturnTest : public PhysicsTest, public ::testing::WithParamInterface<PoolCase> {
 protected:
  GameObject* MakeBullet() {
    GameObject* go = Make("Bullet", {0, 0, 0});
    auto* sphere = go->AddComponent<SphereCollider>(0.3f);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    switch (GetParam().kind) {
      case BulletKind::KinematicTrigger:
        sphere->SetIsTrigger(true);
        rb->SetIsKinematic(true);
        break;
      case BulletKind::KinematicSolid:
        rb->SetIsKinematic(true);
        break;
      case BulletKind::DynamicSolid:
        break;
    }
    Record(go);
    return go;
  }
  // Targets the bullets can touch whatever their kind: dynamic boxes held by constraints.
  GameObject* Target(const std::string& name, Vector3 at) {
    GameObject* go = DynamicBox(name, at);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetConstraints(RigidbodyConstraints::FreezeAll);
    return go;
  }
};

TEST_P(PoolReturnTest, ReturnsWithTheSameBodyAndMeetsOnlyWhatIsWhereItReturns) {
  const PoolCase& k = GetParam();
  Target("Near", {0, 0, 0.5f});
  Target("Far", {10, 0, 0.5f});
  GameObject* bullet = MakeBullet();
  auto* rb = bullet->GetComponent<Rigidbody>();
  Steps(1);
  EXPECT_EQ(Count(Line(k.enter, "Near")), 1);
  const btRigidBody* body = world().BodyFor(*rb);
  ASSERT_NE(body, nullptr);
  const btCollisionShape* shape = body->getCollisionShape();

  // Into the pool: the contact ends at once; back out of it somewhere else.
  bullet->SetActive(false);
  EXPECT_EQ(Count(Line(k.exit, "Near")), 1);
  EXPECT_EQ(world().BodyFor(*rb), nullptr);
  bullet->transform().SetPosition({10, 0, 0});
  Steps(3);
  bullet->SetActive(true);
  Steps(1);
  EXPECT_EQ(world().BodyFor(*rb), body) << "the same Bullet body came back";
  EXPECT_EQ(body->getCollisionShape(), shape);
  EXPECT_EQ(Count(Line(k.enter, "Far")), 1);
  EXPECT_EQ(Count(Line(k.enter, "Near")), 1) << "nothing met on the way back";
  EXPECT_EQ(Count(Line(k.exit, "Near")), 1);

  // A second cycle within one frame changes nothing at all.
  bullet->SetActive(false);
  bullet->SetActive(true);
  Steps(1);
  EXPECT_EQ(world().BodyFor(*rb), body);
  EXPECT_EQ(Count(Line(k.exit, "Far")), 1);
  EXPECT_EQ(Count(Line(k.enter, "Far")), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PoolReturnTest,
    ::testing::Values(PoolCase{"KinematicTrigger", BulletKind::KinematicTrigger, "Bullet TriggerEnter %", "Bullet TriggerExit %"},
                      PoolCase{"KinematicSolid", BulletKind::KinematicSolid, "Bullet CollisionEnter %", "Bullet CollisionExit %"},
                      PoolCase{"DynamicSolid", BulletKind::DynamicSolid, "Bullet CollisionEnter %", "Bullet CollisionExit %"}),
    [](const auto& info) { return std::string(info.param.name); });

// A collider switched off on a body that stays: the body loses that part of its shape at
// the next step and gets it back, without a rebuild, if the collider returns first.
TEST_F(PoolingTest, ColliderOffAndOnOnABodyKeepsTheBodyAndItsContacts) {
  Record(StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20}));
  GameObject* cube = DynamicBox("Cube", {0, 0.5f, 0});
  auto* rb = cube->GetComponent<Rigidbody>();
  auto* box = cube->GetComponent<BoxCollider>();
  Steps(10);
  ASSERT_EQ(Count("Ground CollisionEnter Cube"), 1);
  const btRigidBody* body = world().BodyFor(*rb);

  box->SetEnabled(false);
  box->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(world().BodyFor(*rb), body);
  EXPECT_EQ(Count("Ground CollisionExit Cube"), 1);
  EXPECT_EQ(Count("Ground CollisionEnter Cube"), 2);

  box->SetEnabled(false);
  Steps(30);  // no shape: it falls through the ground
  EXPECT_LT(cube->transform().position().y, 0.f);
  EXPECT_EQ(Count("Ground CollisionEnter Cube"), 2);
}

// A static collider that becomes a trigger is rebuilt as one (its Bullet object keeps no
// stale flags): what rested on it falls through.
TEST_F(PoolingTest, StaticColliderSwitchedToTriggerLetsBodiesThrough) {
  GameObject* floor = StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  Record(floor);
  GameObject* cube = DynamicBox("Cube", {0, 0.5f, 0});
  Steps(10);
  ASSERT_EQ(Count("Floor CollisionEnter Cube"), 1);
  floor->GetComponent<BoxCollider>()->SetIsTrigger(true);
  Steps(30);
  EXPECT_LT(cube->transform().position().y, -1.f);
}

// Bullets cycling through a pool in steady frames take nothing from Bullet's allocator
// beyond what it recycles (the benchmarks count the whole process at the malloc level).
TEST_F(PoolingTest, CyclingBulletsTakeNoNewBulletMemory) {
  if (!BulletMemory::Install()) GTEST_SKIP() << "sanitizer builds leave Bullet on malloc, uncounted";
  StaticBox("Wall", {0, 0, 5}, {10, 2, 0.2f});
  std::vector<GameObject*> pool;
  for (int i = 0; i < 20; ++i) {
    GameObject* go = Make("Bullet", {0, 0, 0});
    go->AddComponent<SphereCollider>(0.1f)->SetIsTrigger(true);
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    go->SetActive(false);
    pool.push_back(go);
  }
  auto cycle = [&](int frame) {
    GameObject* out = pool[static_cast<size_t>(frame) % pool.size()];
    out->SetActive(false);
    GameObject* in = pool[static_cast<size_t>(frame + 10) % pool.size()];
    in->transform().SetPosition({0, 0, 0});
    in->SetActive(true);
    for (GameObject* go : pool) {
      if (go->activeSelf()) go->transform().SetPosition(go->transform().position() + Vector3{0, 0, 0.6f});
    }
    Steps(1);
  };
  for (int f = 0; f < 60; ++f) cycle(f);
  const std::size_t fresh = BulletMemory::freshAllocations();
  const std::size_t all = BulletMemory::allocations();
  for (int f = 60; f < 120; ++f) cycle(f);
  EXPECT_GT(BulletMemory::allocations(), all) << "the pool was exercised";
  EXPECT_EQ(BulletMemory::freshAllocations(), fresh) << "every block came from one Bullet had freed";
}

// The broadphase refuses pairs that can never report anything: no pair is formed, so none
// is reported, however close the two are.
struct FilterCase {
  const char* name;
  int a;  // kinds below
  int b;
  bool pairs;
};
enum Kind { StaticSolid, StaticTrigger, KinematicSolid, KinematicTrigger, DynamicSolid };

class BroadphaseFilterTest : public PhysicsTest, public ::testing::WithParamInterface<FilterCase> {
 protected:
  GameObject* Thing(const std::string& name, int kind, Vector3 at) {
    GameObject* go = Make(name, at);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetIsTrigger(kind == StaticTrigger || kind == KinematicTrigger);
    if (kind == KinematicSolid || kind == KinematicTrigger || kind == DynamicSolid) {
      auto* rb = go->AddComponent<Rigidbody>();
      rb->SetUseGravity(false);
      rb->SetIsKinematic(kind != DynamicSolid);
    }
    Record(go);
    return go;
  }
};

TEST_P(BroadphaseFilterTest, PairsFormOnlyWhereContactsCanBeReported) {
  const FilterCase& k = GetParam();
  Thing("A", k.a, {0, 0, 0});
  Thing("B", k.b, {0.5f, 0, 0});
  Steps(2);
  EXPECT_EQ(world().broadphasePairCount(), k.pairs ? 1 : 0);
  EXPECT_EQ(journal->empty(), !k.pairs);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BroadphaseFilterTest,
    ::testing::Values(FilterCase{"StaticStatic", StaticSolid, StaticSolid, false},
                      FilterCase{"StaticStaticTrigger", StaticSolid, StaticTrigger, false},
                      FilterCase{"StaticTriggers", StaticTrigger, StaticTrigger, false},
                      FilterCase{"KinematicStatic", KinematicSolid, StaticSolid, false},
                      FilterCase{"KinematicKinematic", KinematicSolid, KinematicSolid, false},
                      FilterCase{"KinematicStaticTrigger", KinematicSolid, StaticTrigger, true},
                      FilterCase{"KinematicTriggerStatic", KinematicTrigger, StaticSolid, true},
                      FilterCase{"KinematicTriggerKinematic", KinematicTrigger, KinematicSolid, true},
                      FilterCase{"KinematicTriggers", KinematicTrigger, KinematicTrigger, true},
                      FilterCase{"DynamicStatic", DynamicSolid, StaticSolid, true},
                      FilterCase{"DynamicKinematic", DynamicSolid, KinematicSolid, true},
                      FilterCase{"DynamicTrigger", DynamicSolid, StaticTrigger, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Layers, ignored pairs and parts of one body are refused the same way, and a layer
// switched back on admits the pair again.
TEST_F(PoolingTest, RefusedLayersIgnoredPairsAndOwnPartsFormNoPairs) {
  const int runners = 8, targets = 9;
  world().IgnoreLayerCollision(runners, targets, true);
  GameObject* target = StaticBox("Target", {0, 0, 0}, Vector3::one, targets);
  Record(target);
  GameObject* runner = Make("Runner", {0.5f, 0, 0});
  runner->layer = runners;
  runner->AddComponent<BoxCollider>()->SetIsTrigger(true);
  runner->AddComponent<SphereCollider>(0.4f);  // a solid part of the same body
  runner->AddComponent<Rigidbody>()->SetIsKinematic(true);
  Record(runner);
  Steps(2);
  EXPECT_EQ(world().broadphasePairCount(), 0);
  EXPECT_TRUE(journal->empty());

  world().IgnoreLayerCollision(runners, targets, false);
  Steps(1);
  EXPECT_EQ(world().broadphasePairCount(), 1);
  EXPECT_EQ(Count("Runner TriggerEnter Target"), 1);

  world().IgnoreCollision(*runner->GetComponent<BoxCollider>(), *target->GetComponent<BoxCollider>(), true);
  Steps(1);
  EXPECT_EQ(world().broadphasePairCount(), 0);
  EXPECT_EQ(Count("Runner TriggerExit Target"), 1);
}

}  // namespace
}  // namespace engine::test

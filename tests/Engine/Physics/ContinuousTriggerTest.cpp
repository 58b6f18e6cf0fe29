// Fast triggers: a bullet at 43 units a second over the largest fixed step (0.025 s) moves
// more than a unit per step, further than the thinnest target is thick. A continuous
// trigger is swept along each step's path and meets every target it passed, once.
#include <array>
#include <limits>

#include "tests/Engine/Physics/PhysicsTestSupport.h"

namespace engine::test {
namespace {

constexpr float kLargestStep = 0.025f;
constexpr float kBulletSpeed = 43.f;

// Flies along +z by its transform each fixed step, as the game's bullets do.
class Flier : public Behaviour {
 public:
  void FixedUpdate() override {
    transform().SetPosition(transform().position() + Vector3{0, 0, kBulletSpeed * Time::deltaTime()});
  }
};

enum class TargetKind { StaticSolid, KinematicSolid, DynamicSolid, StaticTrigger };

struct SweepCase {
  const char* name;
  TargetKind target;
  bool continuous;
  int enters;  // of the bullet with the target
};

class FastTriggerTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Time::SetFixedDeltaTime(kLargestStep);
  }
  GameObject* Bullet(Vector3 at, bool continuous) {
    GameObject* go = Make("Bullet", at);
    auto* sphere = go->AddComponent<SphereCollider>(0.1f);
    sphere->SetIsTrigger(true);
    sphere->SetContinuous(continuous);
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Record(go);
    return go;
  }
  // The thinnest target of the game: a face a hundredth of a unit thick across the path.
  GameObject* Target(TargetKind kind, float z) {
    GameObject* go = Make("Target", {0, 0, z});
    auto* box = go->AddComponent<BoxCollider>(Vector3{1, 1, 0.01f});
    box->SetIsTrigger(kind == TargetKind::StaticTrigger);
    if (kind == TargetKind::KinematicSolid || kind == TargetKind::DynamicSolid) {
      auto* rb = go->AddComponent<Rigidbody>();
      rb->SetUseGravity(false);
      rb->SetIsKinematic(kind == TargetKind::KinematicSolid);
      if (kind == TargetKind::DynamicSolid) rb->SetConstraints(RigidbodyConstraints::FreezeAll);
    }
    return go;
  }
};

class ContinuousTriggerTest : public FastTriggerTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(ContinuousTriggerTest, ABulletAtTheLargestStepMeetsTheThinnestTargetOnce) {
  const SweepCase& k = GetParam();
  Target(k.target, 0.5f);
  // Its poses at the steps straddle the target: z = -0.3, 0.775, ...
  GameObject* bullet = Bullet({0, 0.2f, -0.3f - kBulletSpeed * kLargestStep}, k.continuous);
  Steps(1);  // placed, not moving yet
  bullet->AddComponent<Flier>();
  Steps(6);
  ASSERT_GT(bullet->transform().position().z, 1.5f);
  EXPECT_EQ(Count("Bullet TriggerEnter Target"), k.enters);
  EXPECT_EQ(Count("Bullet TriggerExit Target"), k.enters);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ContinuousTriggerTest,
    ::testing::Values(SweepCase{"StaticSolid", TargetKind::StaticSolid, true, 1},
                      SweepCase{"KinematicSolid", TargetKind::KinematicSolid, true, 1},
                      SweepCase{"DynamicSolid", TargetKind::DynamicSolid, true, 1},
                      SweepCase{"StaticTrigger", TargetKind::StaticTrigger, true, 1},
                      // What the sweep is for: stepped discretely the bullet jumps the target.
                      SweepCase{"StaticSolidDiscrete", TargetKind::StaticSolid, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Moves that are not flights are not swept: a teleport through the body, a return from the
// pool at the far side of a target, and a bullet that flies on from inside a target.
TEST_F(ContinuousTriggerTest, TeleportsAndReturnsFromThePoolAreNotSwept) {
  Target(TargetKind::StaticSolid, 0.5f);
  Target(TargetKind::StaticSolid, 20.5f);
  GameObject* bullet = Bullet({0, 0, -2}, true);
  Steps(2);
  bullet->GetComponent<Rigidbody>()->SetPosition({0, 0, 3});
  Steps(2);
  EXPECT_EQ(Count("Bullet TriggerEnter Target"), 0);

  bullet->SetActive(false);
  Steps(1);
  bullet->transform().SetPosition({0, 0, 22});
  bullet->SetActive(true);
  Steps(2);
  EXPECT_EQ(Count("Bullet TriggerEnter Target"), 0);
}

// Two targets passed in one step each get their enter and exit, in the same steps.
TEST_F(ContinuousTriggerTest, EveryTargetAlongOneStepIsMet) {
  GameObject* first = Target(TargetKind::StaticSolid, 0.3f);
  GameObject* second = Target(TargetKind::StaticSolid, 0.6f);
  first->name = "First";
  second->name = "Second";
  GameObject* bullet = Bullet({0, 0, -0.2f}, true);
  Steps(1);
  bullet->transform().SetPosition({0, 0, 0.9f});
  Steps(1);
  EXPECT_EQ(*journal, (ContactJournal{"Bullet TriggerEnter First", "Bullet TriggerEnter Second"}));
  Steps(1);
  EXPECT_EQ(Count("Bullet TriggerExit First"), 1);
  EXPECT_EQ(Count("Bullet TriggerExit Second"), 1);
}

// Continuous triggers on bodies are met from their own side, outside the broadphase: they
// still meet one another, and triggers riding other bodies, where they overlap at a step,
// under the same layer matrix and ignored pairs as everything else.
struct RiderCase {
  const char* name;
  bool otherContinuous;
  bool ignoreLayers;
  bool ignorePair;
  int enters;  // on each side
};

class FlierMeetsRiderTest : public FastTriggerTest, public ::testing::WithParamInterface<RiderCase> {};

TEST_P(FlierMeetsRiderTest, OverlappingRidersMeetUnderTheLayerMatrix) {
  const RiderCase& k = GetParam();
  const int bullets = 11, others = 12;
  GameObject* bullet = Bullet({0, 0, 0}, true);
  bullet->layer = bullets;
  GameObject* other = Bullet({5, 0, 0}, k.otherContinuous);
  other->name = "Other";
  other->layer = k.otherContinuous ? bullets : others;
  if (k.ignoreLayers) world().IgnoreLayerCollision(bullets, other->layer, true);
  Steps(1);
  if (k.ignorePair) {
    world().IgnoreCollision(*bullet->GetComponent<SphereCollider>(), *other->GetComponent<SphereCollider>(), true);
  }
  // Moved onto the bullet by its transform, as the game moves them: not a flight.
  other->transform().SetPosition({0.05f, 0, 0});
  Steps(2);
  EXPECT_EQ(Count("Bullet TriggerEnter Other"), k.enters);
  EXPECT_EQ(Count("Other TriggerEnter Bullet"), k.enters);
  other->transform().SetPosition({5, 0, 0});
  Steps(1);
  EXPECT_EQ(Count("Bullet TriggerExit Other"), k.enters);
  EXPECT_EQ(Count("Other TriggerExit Bullet"), k.enters);
}

INSTANTIATE_TEST_SUITE_P(
    Riders, FlierMeetsRiderTest,
    ::testing::Values(RiderCase{"TwoFliers", true, false, false, 1},
                      RiderCase{"TwoFliersOnIgnoredLayers", true, true, false, 0},
                      RiderCase{"TwoFliersIgnoredAsAPair", true, false, true, 0},
                      RiderCase{"FlierAndRidingTrigger", false, false, false, 1},
                      RiderCase{"FlierAndRidingTriggerOnIgnoredLayers", false, true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A bullet whose pose went NaN meets nothing and keeps no other pair from being found.
TEST_F(ContinuousTriggerTest, ABulletAtNaNMeetsNothing) {
  GameObject* lost = Bullet({0, 0, 0}, true);
  lost->name = "Lost";
  GameObject* first = Bullet({5, 0, 0}, true);
  first->name = "First";
  GameObject* second = Bullet({5, 0, 0.1f}, true);
  second->name = "Second";
  Steps(1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  lost->transform().SetPosition({nan, 0, 0});
  Steps(2);
  EXPECT_EQ(Count("First TriggerEnter Second"), 1);
  EXPECT_EQ(Count("Lost TriggerEnter First") + Count("Lost TriggerEnter Second"), 0);
}

// The parts of a body made of several colliders are told apart: the one a bullet passed
// through in a step and the one it stops in each get their own pair.
TEST_F(ContinuousTriggerTest, PartsOfACompoundBodyAreMetOneByOne) {
  GameObject* wall = Make("Wall", {0, 0, 0});
  for (auto [name, z] : {std::pair{"Front", 0.5f}, std::pair{"Back", 1.1f}}) {
    GameObject* part = GameObject::Create(name, &wall->transform());
    part->transform().SetLocalPosition({0, 0, z});
    part->AddComponent<BoxCollider>(Vector3{1, 1, 0.2f});
  }
  wall->AddComponent<Rigidbody>()->SetIsKinematic(true);
  GameObject* bullet = Bullet({0, 0, -0.3f}, true);
  Steps(1);
  bullet->transform().SetPosition({0, 0, 1.1f});
  Steps(1);
  EXPECT_EQ(*journal, (ContactJournal{"Bullet TriggerEnter Front", "Bullet TriggerEnter Back"}));
  Steps(1);
  EXPECT_EQ(Count("Bullet TriggerExit Front"), 1);
  EXPECT_EQ(Count("Bullet TriggerExit Back"), 0);
}

// Queries see fliers where their objects are now, also between steps, and leave them out
// when asked to skip triggers.
TEST_F(ContinuousTriggerTest, QueriesFindFliersWhereTheyAre) {
  GameObject* bullet = Bullet({0, 0, 10}, true);
  Steps(1);
  bullet->transform().SetPosition({3, 0, 10});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({3, 0, 0}, Vector3::forward, hit));
  EXPECT_EQ(hit.collider, bullet->GetComponent<SphereCollider>());
  EXPECT_NEAR(hit.distance, 9.9f, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward));
  EXPECT_FALSE(Physics::Raycast({3, 0, 0}, Vector3::forward, Physics::Infinity, Physics::DefaultRaycastLayers,
                                QueryTriggerInteraction::Ignore));
  EXPECT_EQ(Physics::RaycastAll({3, 0, 0}, Vector3::forward).size(), 1u);

  std::array<Collider*, 4> found{};
  EXPECT_EQ(Physics::OverlapSphereNonAlloc({3, 0, 10.5f}, 0.5f, found), 1);
  EXPECT_EQ(found[0], bullet->GetComponent<SphereCollider>());
  EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 10}, 0.5f, found), 0);
  // Flown on for some steps with nobody asking: found where it is now, not where it was.
  bullet->AddComponent<Flier>();
  Steps(10);
  const float z = bullet->transform().position().z;
  ASSERT_GT(z, 18.f);
  // Across its new place only, far from where it was when last looked up.
  ASSERT_TRUE(Physics::Raycast({10, 0, z}, Vector3::left, hit));
  EXPECT_NEAR(hit.distance, 6.9f, 1e-3f);
  EXPECT_EQ(Physics::OverlapSphereNonAlloc({3, 0, z + 0.5f}, 0.5f, found), 1);
  EXPECT_EQ(Physics::OverlapSphereNonAlloc({3, 0, 10.5f}, 0.5f, found), 0);
  bullet->SetActive(false);
  EXPECT_FALSE(Physics::Raycast({3, 0, 0}, Vector3::forward));
}

// Switching a riding trigger between swept and stepped moves it between the two ways of
// finding its pairs; a pair that lasts across the switch neither ends nor begins again.
TEST_F(ContinuousTriggerTest, SwitchingContinuousKeepsATouchingPair) {
  GameObject* zone = Target(TargetKind::StaticTrigger, 0.f);
  zone->transform().SetLocalScale({4, 4, 400});
  GameObject* bullet = Bullet({0, 0, 0}, true);
  Steps(2);
  ASSERT_EQ(Count("Bullet TriggerEnter Target"), 1);
  auto* sphere = bullet->GetComponent<SphereCollider>();
  for (bool continuous : {false, true, false}) {
    sphere->SetContinuous(continuous);
    Steps(2);
  }
  EXPECT_EQ(Count("Bullet TriggerEnter Target"), 1);
  EXPECT_EQ(Count("Bullet TriggerExit Target"), 0);
  bullet->transform().SetPosition({10, 0, 0});
  Steps(1);
  EXPECT_EQ(Count("Bullet TriggerExit Target"), 1);
}

// A kinematic body of triggers only is kept out of Bullet's world; made dynamic, or given a
// solid collider, it takes its part in the simulation again.
TEST_F(ContinuousTriggerTest, ABodyOfTriggersTakesPartOnceItNeedsTo) {
  GameObject* floor = StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  GameObject* faller = Bullet({0, 3, 0}, true);
  faller->name = "Faller";
  GameObject* carrier = Bullet({5, 0.5f, 0}, true);
  carrier->name = "Carrier";
  Steps(2);
  auto* rb = faller->GetComponent<Rigidbody>();
  rb->SetUseGravity(true);
  rb->SetIsKinematic(false);
  carrier->AddComponent<BoxCollider>(Vector3{1, 1, 1});
  GameObject* dropped = DynamicSphere("Dropped", {5, 2, 0}, 0.25f);
  Record(dropped);
  Steps(60);
  EXPECT_LT(faller->transform().position().y, 0.f) << "a body of triggers falls through the floor";
  EXPECT_EQ(Count("Dropped CollisionEnter Carrier"), 1);
  EXPECT_NEAR(dropped->transform().position().y, 1.25f, 0.05f);
  (void)floor;
}

}  // namespace
}  // namespace engine::test

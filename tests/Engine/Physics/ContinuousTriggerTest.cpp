// Fast triggers: a bullet at 43 units a second over the largest fixed step (0.025 s) moves
// more than a unit per step, further than the thinnest target is thick. A continuous
// trigger is swept along each step's path and meets every target it passed, once.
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

class ContinuousTriggerTest : public PhysicsTest, public ::testing::WithParamInterface<SweepCase> {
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

}  // namespace
}  // namespace engine::test

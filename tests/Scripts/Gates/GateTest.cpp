// Gates without walls: the numbers and looks as the player sees them, the row rule, sliding,
// and the pulse and sound locks of a gate under fire.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Physics/Rigidbody.h"
#include "tests/Scripts/Gates/GateScene.h"

namespace {

using Type = Gate::GateType;

class GateTest : public GateScene {};

// The limit is ten times the damage per second, and the start value is the ratio times that limit.
// At 10 the limit is 100, so -0.4 starts at -40, and hits of 20, 20 and 10 bring it to +10, an
// effect of 10 / 100 = 0.1. At 2.5 the limit is 25: 7.5 + 0.6 = 8.1 shows as +8. The label may
// pass the limit, as +120 does, but the effect stops at 1.
TEST_F(GateTest, ValueGatesScaleWithDamagePerSecondAndClimbWithHits) {
  struct Case {
    const char* what;
    float damagePerSecond;
    float startRatio;
    std::vector<float> hits;
    const char* shown;
    bool positive;
    float gateValue;
  };
  const Case cases[] = {
      {"negative start", 10.f, -0.4f, {}, "-40", false, -0.4f},
      {"negative start shot past zero", 10.f, -0.4f, {20.f, 20.f, 10.f}, "+10", true, 0.1f},
      {"just below zero shows 0 without a plus", 10.f, -0.006f, {}, "0", false, -0.006f},
      {"zero is positive", 10.f, 0.f, {}, "+0", true, 0.f},
      {"half the limit", 10.f, 0.5f, {}, "+50", true, 0.5f},
      {"beyond the limit gives the full effect only", 10.f, 0.9f, {30.f}, "+120", true, 1.f},
      {"shown value truncates toward zero", 2.5f, 0.3f, {0.6f}, "+8", true, 8.1f / 25.f},
      {"negative value truncates toward zero", 2.5f, -0.3f, {0.6f}, "-6", false, -6.9f / 25.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewScene();
    BuildManagers(c.damagePerSecond);
    Gate* gate = BuildGate(Type::Damage, c.startRatio);
    // The gate's Start runs in this frame and works out the limit and the start value, so hits
    // have to come after it.
    Frame();
    EXPECT_FLOAT_EQ(gate->gateLimitValue, c.damagePerSecond * 10.f);
    for (float hit : c.hits) gate->UpdateValue(hit);
    EXPECT_EQ(gate->valueText->text, c.shown);
    EXPECT_TRUE(gate->valueText->gameObject().activeSelf());
    EXPECT_EQ(gate->gateObjPositive->activeSelf(), c.positive);
    EXPECT_EQ(gate->gateObjNegative->activeSelf(), !c.positive);
    EXPECT_NEAR(gate->GetGateValue(), c.gateValue, 1e-6f);
  }
}

TEST_F(GateTest, EachTypeShowsItsLabelAndOnlyValueGatesCarryANumber) {
  struct Case {
    Type type;
    const char* label;
    const char* icon;  // nullptr: a value gate
  };
  const Case cases[] = {
      {Type::FireRate, "FIRE RATE", nullptr},        {Type::Damage, "DAMAGE", nullptr},
      {Type::FireRange, "FIRE RANGE", nullptr},      {Type::GunPlus, "GUN", "GunPlusIcon"},
      {Type::DoubleShoot, "DOUBLE", "DoubleShootIcon"}, {Type::TripleShoot, "TRIPLE", "TripleShootIcon"},
      {Type::PentaShoot, "PENTA", "PentaShootIcon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NewScene();
    BuildManagers(10.f);
    // A negative start ratio must not give a non-value gate the negative look.
    Gate* gate = BuildGate(c.type, -0.5f);
    Frame();
    // The hit goes to the non-value gates as well, and must not change their look.
    gate->UpdateValue(30.f);
    EXPECT_EQ(gate->gateTypeText->text, c.label);
    EXPECT_EQ(gate->valueText->gameObject().activeSelf(), c.icon == nullptr);
    if (c.icon == nullptr) {
      // The start is -0.5 x 100 = -50, and the hit of 30 raises it to -20.
      EXPECT_FLOAT_EQ(gate->value, -20.f);
    } else {
      EXPECT_TRUE(gate->gateObjPositive->activeSelf());
      EXPECT_FALSE(gate->gateObjNegative->activeSelf());
    }
    // Goes through all four icons, so a wrong icon left on fails just like a missing one.
    for (const char* icon : {"GunPlusIcon", "DoubleShootIcon", "TripleShootIcon", "PentaShootIcon"}) {
      const engine::Transform* t = gate->transform().Find(icon);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->gameObject().activeSelf(), c.icon != nullptr && std::string(icon) == c.icon) << icon;
    }
  }
}

// Rows are told apart by z. From the middle gate at 20.5, left is 0.5 away and right 0.9, both in
// its row, while the next row at 22 is 1.5 away. The obstacle is only 0.5 away but has another
// tag, so its collider must stay on.
TEST_F(GateTest, TakingAGateSwitchesOffOnlyTheOtherGatesOfItsRow) {
  BuildManagers(10.f);
  Gate* left = BuildGate(Type::FireRate, 0.5f, {-2.5f, 0.f, 20.f});
  Gate* middle = BuildGate(Type::Damage, 0.5f, {0.f, 0.f, 20.5f});
  Gate* right = BuildGate(Type::FireRange, 0.5f, {2.5f, 0.f, 19.6f});
  Gate* nextRow = BuildGate(Type::FireRate, 0.5f, {0.f, 0.f, 22.f});
  engine::GameObject* obstacle = engine::GameObject::Create("Obstacle");
  obstacle->tag = "obstacle";
  obstacle->transform().SetPosition({1.f, 0.f, 20.f});
  auto* obstacleCollider = obstacle->AddComponent<engine::BoxCollider>(engine::Vector3::one);
  Frame();

  // Reading the value is what takes the gate: this call switches off the others in the row, so it
  // is no plain getter.
  EXPECT_FLOAT_EQ(middle->GetGateValue(), 0.5f);
  auto colliderOn = [](const Gate* g) { return g->gameObject().GetComponent<engine::BoxCollider>()->enabled(); };
  EXPECT_TRUE(colliderOn(middle));
  EXPECT_FALSE(colliderOn(left));
  EXPECT_FALSE(colliderOn(right));
  EXPECT_TRUE(colliderOn(nextRow));
  EXPECT_TRUE(obstacleCollider->enabled());
}

// What the runner does on a gate contact: evaluate the gate, then remove it.
class GateTaker : public engine::Behaviour {
 public:
  // One entry for each gate contact, so the size shows how many gates were taken.
  std::vector<float> taken;
  void OnTriggerEnter(engine::Collider& other) override {
    if (!other.CompareTag("gate")) return;
    Gate* gate = other.gameObject().GetComponent<Gate>();
    // Comes first, because this call turns off the neighbour's collider before its own contact can
    // be handled.
    taken.push_back(gate->GetGateValue());
    // Switched off by hand, so that no further contact depends on when the destroyed gate really
    // leaves the scene.
    other.SetEnabled(false);
    engine::Destroy(&other.gameObject());
  }
};

// The runner covers x from -1 to 1 and the gates -2 to 0 and 0 to 2, so it touches both in the
// same frame.
TEST_F(GateTest, ARunnerStraddlingTwoGatesOfARowTakesOnlyOne) {
  BuildManagers(10.f);
  BuildGate(Type::FireRate, 0.2f, {-1.f, 0.f, 5.f});
  BuildGate(Type::Damage, 0.7f, {1.f, 0.f, 5.f});
  engine::GameObject* runner = engine::GameObject::Create("Runner");
  runner->AddComponent<engine::BoxCollider>(engine::Vector3{2.f, 1.f, 1.f});
  auto* body = runner->AddComponent<engine::Rigidbody>();
  body->SetIsKinematic(true);
  body->SetUseGravity(false);
  auto* taker = runner->AddComponent<GateTaker>();
  for (int frame = 0; frame < 90; ++frame) {  // 9 units: through the row and past it
    runner->transform().SetPosition(runner->transform().position() + engine::Vector3{0.f, 0.f, 0.1f});
    Frame();
  }
  ASSERT_EQ(taker->taken.size(), 1u);
  // Which of the two contacts is handled first is not fixed, so either value will do.
  EXPECT_TRUE(taker->taken[0] == 0.2f || taker->taken[0] == 0.7f);
}

TEST_F(GateTest, AMovingGateSlidesToPlusThreeFirstThenBetweenTheBoundsWithoutOvershooting) {
  BuildManagers(10.f);
  Gate* gate = BuildGate(Type::FireRate, 0.f, {1.f, 0.5f, 30.f});
  gate->isMoving = true;
  // The two times start at -1, meaning not reached yet. The extremes start at the gate's own x of
  // 1.
  float lowest = 1.f, highest = 1.f, firstAtPlus = -1.f, firstAtMinus = -1.f;
  const float start = engine::Time::time();
  // 360 frames are 6 s, while reaching both ends takes about 0.53 + 1.58 = 2.1 s, so the gate also
  // turns around at -3 within the run.
  for (int frame = 0; frame < 360; ++frame) {
    Frame();
    const engine::Vector3 p = gate->transform().position();
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    EXPECT_FLOAT_EQ(p.z, 30.f);
    lowest = std::min(lowest, p.x);
    highest = std::max(highest, p.x);
    const float t = engine::Time::time() - start;
    // The exact comparison is deliberate: a gate that stepped past the bound or stopped short of
    // it would never match.
    if (firstAtPlus < 0.f && p.x == 3.f) firstAtPlus = t;
    if (firstAtMinus < 0.f && p.x == -3.f) firstAtMinus = t;
  }
  EXPECT_EQ(highest, 3.f);
  EXPECT_EQ(lowest, -3.f);
  // 2 units to +3 and 6 on to -3 at 3.8 units per second (the first frame is the gate's Start).
  EXPECT_NEAR(firstAtPlus, 2.f / 3.8f, 2.5f * kFrame);
  EXPECT_NEAR(firstAtMinus - firstAtPlus, 6.f / 3.8f, 2.5f * kFrame);

  // The frame the runner drives through slides with the gate, not only its look.
  std::array<engine::Collider*, 4> found{};
  const engine::Vector3 at = gate->transform().position();
  const int n = engine::Physics::OverlapSphereNonAlloc(at, 0.1f, found, engine::Physics::AllLayers,
                                                       engine::QueryTriggerInteraction::Collide);
  // Only the first n entries were filled by the query, so the search ends there.
  EXPECT_TRUE(std::find(found.begin(), found.begin() + n, gate->gameObject().GetComponent<engine::BoxCollider>()) !=
              found.begin() + n);
  EXPECT_GT(std::fabs(at.x - 1.f), 1.f);  // far from where it was built
}

TEST_F(GateTest, UnderSteadyFireThePulseAndTheSoundKeepTheirLocksAndTheLabelSettles) {
  BuildManagers(10.f);
  Gate* gate = BuildGate(Type::FireRate, -1.f);
  // The uneven scale shows whether the label returns to its own resting size on each axis and not
  // to a uniform one.
  gate->valueText->transform().SetLocalScale({2.f, 1.f, 0.5f});
  Frame();
  // The first frame pulses and sounds once.
  EXPECT_EQ(HitSounds().size(), 1u);
  EXPECT_FALSE(gate->canMakeHitEffect);

  float widest = 0.f;
  std::vector<float> pitches;
  const float start = engine::Time::time();
  for (int frame = 0; frame < 60; ++frame) {  // a bullet every frame for a second
    gate->UpdateValue(1.f);
    Frame();
    widest = std::max(widest, gate->valueText->transform().localScale().x);
    for (const engine::AudioPlayRequest& r : HitSounds()) pitches.push_back(r.pitch);
  }
  const float seconds = engine::Time::time() - start;
  // A start ratio of -1 gives -100, and 60 hits of 1 raise it to -40. The locks hold back only the
  // pulse and the sound.
  EXPECT_FLOAT_EQ(gate->value, -40.f);  // every hit counts, locked or not
  // One sound per lock period of 0.05 s, give or take the frame the lock ends on.
  EXPECT_LE(pitches.size(), static_cast<std::size_t>(seconds / Gate::SoundLockSeconds) + 1);
  // The lower bound allows two extra frames per lock: 1 / (0.05 + 0.033) is about 12 sounds in a
  // second, against roughly 20 at most.
  EXPECT_GE(pitches.size(), static_cast<std::size_t>(seconds / (Gate::SoundLockSeconds + 2 * kFrame)));
  for (float p : pitches) {
    EXPECT_GE(p, Gate::MinHitPitch);
    EXPECT_LE(p, Gate::MaxHitPitch);
  }
  // The lowest and highest pitch must differ, so a constant pitch inside the range fails too.
  EXPECT_NE(*std::min_element(pitches.begin(), pitches.end()), *std::max_element(pitches.begin(), pitches.end()));
  // One pulse takes the resting 2 up to 2.25. A pulse that started from an already enlarged label
  // would climb beyond that, which the next check rules out.
  EXPECT_NEAR(widest, 2.25f, 0.02f);
  EXPECT_LE(widest, 2.25f + 1e-5f);

  // Once the fire stops, the label is back at its resting scale, not a pulse larger.
  Frame(30);
  const engine::Vector3 s = gate->valueText->transform().localScale();
  EXPECT_FLOAT_EQ(s.x, 2.f);
  EXPECT_FLOAT_EQ(s.y, 1.f);
  EXPECT_FLOAT_EQ(s.z, 0.5f);
  EXPECT_TRUE(gate->canMakeHitEffect);
  EXPECT_TRUE(gate->canSoundEffect);
}

// A gate has to get by when a manager is absent. Two of the cases must leave a warning in the log;
// for the missing sound manager none is asked for.
TEST_F(GateTest, AGateInASceneWithoutItsManagersSaysSoAndKeepsWorking) {
  struct Case {
    const char* what;
    Managers with;
    const char* warning;
  };
  const Case cases[] = {
      {"no section controller", {false, true, true}, "Gate: no GeneralControl in the scene"},
      {"no game manager", {true, false, true}, "Gate: no wall bar template or world canvas"},
      {"no sound manager", {true, true, false}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewScene();
    BuildManagers(10.f, c.with);
    // The wall starts at half its limit and has two bricks, so the code that deals with walls runs
    // without the managers too.
    Gate* gate = BuildGate(Type::Damage, -0.5f, {}, {0.5f, 2});
    Frame();
    // Ten hits of 5 must be enough to bring the wall down in all three scenes.
    for (int i = 0; i < 10; ++i) {
      gate->UpdateValue(5.f);
      Frame();
    }
    // Without the section controller there is no damage per second to work from, so only the lower
    // bound of the effect is checked.
    EXPECT_GE(gate->GetGateValue(), -1.f);
    EXPECT_FALSE(gate->hasWall);
    if (c.warning) {
      EXPECT_TRUE(driver->log().Contains(c.warning));
    }
  }
}

}  // namespace

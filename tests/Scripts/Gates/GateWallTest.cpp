// Walled gates: the wall takes the hits, its bricks fall at their thresholds, its bar shows
// the strength left, and once broken the gate's number moves again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Physics/Rigidbody.h"
#include "Engine/UI/Slider.h"
#include "tests/Scripts/Gates/GateScene.h"

namespace {

using Type = Gate::GateType;

class GateWallTest : public GateScene {
 protected:
  // A walled damage gate at -40 of 100 whose wall takes 80 (damage per second 10).
  Gate* BuildWalledGate(int bricks) {
    BuildManagers(10.f);
    Gate* gate = BuildGate(Type::Damage, -0.4f, {0.f, 0.f, 10.f}, {1.f, bricks});
    Frame();
    return gate;
  }
  static engine::Rigidbody* Body(const engine::Ref<engine::GameObject>& brick) {
    return brick ? brick->GetComponent<engine::Rigidbody>() : nullptr;
  }
  static int Fallen(const Gate& gate) {
    int fallen = 0;
    for (const auto& brick : gate.fallBricks) fallen += (Body(brick) && !Body(brick)->isKinematic()) ? 1 : 0;
    return fallen;
  }
  static engine::Slider* Bar(const Gate& gate) {
    return gate.wallBarObj ? gate.wallBarObj->GetComponentInChildren<engine::Slider>(true) : nullptr;
  }
};

TEST_F(GateWallTest, BricksFallAtTheirThresholdsAndTheLastOneBreaksTheWall) {
  struct Step {
    float hit;
    int fallen;
    bool standing;
    float bar;  // strength left shown on the bar
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"hits of 10", {{10.f, 0, true, 0.875f}, {10.f, 1, true, 0.75f}, {19.f, 1, true, 0.5125f},
                      {1.f, 2, true, 0.5f}, {20.f, 3, true, 0.25f}, {20.f, 4, false, 0.f}}},
      {"one hit drops two bricks", {{45.f, 2, true, 0.4375f}, {34.f, 3, true, 0.0125f}}},
      {"one hit breaks it all", {{200.f, 4, false, 0.f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewScene();
    Gate* gate = BuildWalledGate(4);
    EXPECT_FLOAT_EQ(gate->wallValue, 80.f);
    EXPECT_TRUE(gate->wallObj->activeSelf());
    ASSERT_TRUE(gate->wallBarObj);
    EXPECT_FALSE(gate->wallBarObj->activeSelf());  // hidden until the first hit
    for (const Step& s : c.steps) {
      SCOPED_TRACE(gate->hitAmountWall + s.hit);
      gate->UpdateValue(s.hit);
      EXPECT_EQ(Fallen(*gate), s.fallen);
      EXPECT_EQ(gate->hasWall, s.standing);
      EXPECT_EQ(gate->valueText->text, "-40");  // the wall took the hit, not the number
      if (s.standing) {
        ASSERT_NE(Bar(*gate), nullptr);
        EXPECT_TRUE(gate->wallBarObj->activeSelf());
        EXPECT_NEAR(Bar(*gate)->value(), s.bar, 1e-6f);
      }
      Frame();
    }
  }
}

TEST_F(GateWallTest, ABrokenWallFliesApartAndGoesAndLaterHitsMoveTheNumber) {
  Gate* gate = BuildWalledGate(4);
  gate->UpdateValue(80.f);
  EXPECT_FALSE(gate->hasWall);
  for (engine::Transform* piece : gate->wallObj->transform().children()) {
    EXPECT_FALSE(piece->gameObject().GetComponent<engine::Rigidbody>()->isKinematic());
  }
  Frame();
  EXPECT_FALSE(gate->wallBarObj);  // the bar goes with the wall

  // The pieces are thrown out of the wall, then gone after their two seconds.
  const engine::Vector3 before = gate->fallBricks[0]->transform().position();
  Frame(30);
  EXPECT_GT(engine::Vector3::Distance(gate->fallBricks[0]->transform().position(), before), 1.f);
  Frame(100);
  for (const auto& brick : gate->fallBricks) EXPECT_FALSE(brick);

  gate->UpdateValue(50.f);
  EXPECT_EQ(gate->valueText->text, "+10");
  EXPECT_TRUE(gate->gateObjPositive->activeSelf());
  EXPECT_NEAR(gate->GetGateValue(), 0.1f, 1e-6f);
}

TEST_F(GateWallTest, AFallenBrickIsThrownOnceUpAndBackAndAMissingOneIsSkipped) {
  Gate* gate = BuildWalledGate(4);
  engine::Destroy(gate->fallBricks[1].get());
  Frame();
  ASSERT_FALSE(gate->fallBricks[1]);

  gate->UpdateValue(20.f);
  Frame();
  engine::Rigidbody* first = Body(gate->fallBricks[0]);
  ASSERT_FALSE(first->isKinematic());
  const engine::Vector3 thrown = first->velocity();
  EXPECT_GT(thrown.y, 0.f);
  EXPECT_LT(thrown.z, 0.f);  // towards the oncoming runner

  // The next hits pass brick 0's threshold again and the missing brick's: brick 0 only
  // falls on, and brick 2 is the next to go.
  gate->UpdateValue(40.f);
  Frame();
  EXPECT_LT(first->velocity().y, thrown.y);
  EXPECT_FALSE(Body(gate->fallBricks[2])->isKinematic());
  EXPECT_TRUE(Body(gate->fallBricks[3])->isKinematic());
}

TEST_F(GateWallTest, AGateThatGoesWithItsWallStandingTakesItsBarAlong) {
  Gate* gate = BuildWalledGate(2);
  gate->UpdateValue(10.f);
  const engine::Ref<engine::GameObject> bar = gate->wallBarObj;
  ASSERT_TRUE(bar && bar->activeSelf());
  engine::Destroy(&gate->gameObject());
  Frame(2);
  EXPECT_FALSE(bar);
}

TEST_F(GateWallTest, TheBarFollowsASlidingWalledGate) {
  BuildManagers(10.f);
  Gate* gate = BuildGate(Type::FireRate, 0.f, {0.f, 0.f, 10.f}, {1.f, 2});
  gate->isMoving = true;
  Frame();
  gate->UpdateValue(10.f);
  for (int frame = 0; frame < 30; ++frame) {
    Frame();
    const engine::Vector3 bar = gate->wallBarObj->transform().position();
    const engine::Vector3 point = gate->wallBarPoint->position();
    EXPECT_NEAR(bar.x, point.x, 1e-4f);
    EXPECT_NEAR(bar.y, point.y, 1e-4f);
    EXPECT_NEAR(bar.z, point.z, 1e-4f);
  }
  EXPECT_GT(gate->transform().position().x, 1.f);
}

}  // namespace

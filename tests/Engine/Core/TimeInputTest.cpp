/*
 * Drives whole frames through the test driver and checks what game code reads from the clocks and
 * from input. Each clock test sets a time scale or step, advances frames of a chosen length and
 * counts the fixed updates or reads the clocks. Input is queued on the driver first and becomes
 * visible to readers with the next Step.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Input.h"
#include "Engine/Core/Time.h"

namespace engine::test {
namespace {

class FixedCounter : public Behaviour {
 public:
  int fixed = 0;
  float fixedDelta = 0.f;
  void FixedUpdate() override {
    ++fixed;
    fixedDelta = Time::deltaTime();
  }
};

TEST_F(CoreTest, FixedStepsPerFrameFollowScaledTimeAndTheCurrentStep) {
  auto* c = GameObject::Create("c")->AddComponent<FixedCounter>();
  struct Case {
    float timeScale;
    float fixedStep;
    float frame;
    int frames;
    int expectedSteps;
  };
  const Case cases[] = {
      {1.f, 0.02f, 0.05f, 4, 10},   // 0.2 s of 0.02 steps
      {0.5f, 0.02f, 0.05f, 4, 5},   // half the game time
      {1.f, 0.01f, 0.05f, 2, 10},   // a smaller step set while running
      {1.f, 0.02f, 1.0f, 1, 16},    // a hitch is capped at maximumDeltaTime (1/3 s)
      {0.f, 0.02f, 0.05f, 10, 0},   // paused
  };
  for (const Case& k : cases) {
    Time::SetTimeScale(k.timeScale);
    Time::SetFixedDeltaTime(k.fixedStep);
    driver.Step(1, 0.f);  // the accumulated remainder stays below one step
    // Reset after the zero-length frame, so a step run there from the last case's remainder is not
    // counted. The hitch case then gives 0.333 / 0.02 = 16.7, so 16 whole steps.
    c->fixed = 0;
    driver.Step(k.frames, k.frame);
    EXPECT_EQ(c->fixed, k.expectedSteps) << k.timeScale << " " << k.fixedStep << " " << k.frame;
    // When paused no fixed update ran, so fixedDelta still holds an earlier case's value and would
    // prove nothing.
    if (k.expectedSteps > 0) {
      EXPECT_FLOAT_EQ(c->fixedDelta, k.fixedStep);
    }
  }
}

TEST_F(CoreTest, FixedStepChangedInsideAFixedUpdateAppliesToTheNextStepOfTheSameFrame) {
  class Changer : public Behaviour {
   public:
    std::vector<float> steps;
    void FixedUpdate() override {
      steps.push_back(Time::deltaTime());
      Time::SetFixedDeltaTime(0.01f);
    }
  };
  auto* c = GameObject::Create("c")->AddComponent<Changer>();
  // A step size read just once per frame would give 2 steps here.
  driver.Step(1, 0.05f);  // 0.02, then 0.01 three times for the remaining 0.03
  ASSERT_EQ(c->steps.size(), 4u);
  EXPECT_FLOAT_EQ(c->steps[0], 0.02f);
  EXPECT_FLOAT_EQ(c->steps[3], 0.01f);
}

TEST_F(CoreTest, ClocksAdvancePerFrame) {
  Time::SetTimeScale(2.f);
  driver.Step(3, 0.1f);
  EXPECT_EQ(Time::frameCount(), 3);
  EXPECT_NEAR(Time::time(), 0.6f, 1e-5f);
  EXPECT_NEAR(Time::unscaledTime(), 0.3f, 1e-5f);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 0.3f, 1e-5f);
  EXPECT_NEAR(Time::deltaTime(), 0.2f, 1e-6f);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 0.1f, 1e-6f);
}

TEST_F(CoreTest, PointerAndKeysAreSnapshotOncePerFrame) {
  driver.PointerDown({0.25f, 0.5f});
  driver.KeyDown(KeyCode::R);
  driver.Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::R));
  // Viewport fractions become pixels of a 1080 x 1920 screen: 0.25 * 1080 = 270 and 0.5 * 1920 =
  // 960.
  EXPECT_EQ(Input::mousePosition(), (Vector3{270, 960, 0}));
  // With no new events, the down edges last one frame while the held state stays.
  driver.Step();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_TRUE(Input::GetKey(KeyCode::R));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::R));
  driver.PointerUp({0.3f, 0.5f});
  driver.KeyUp(KeyCode::R);
  driver.Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::R));
  EXPECT_NEAR(Input::mouseViewportPosition().x, 0.3f, 1e-6f);
}

TEST(KeyCodeTest, NamesRoundTrip) {
  for (int i = 1; i < static_cast<int>(KeyCode::Count); ++i) {
    auto k = static_cast<KeyCode>(i);
    EXPECT_EQ(ParseKeyCode(KeyCodeName(k)), k) << KeyCodeName(k);
  }
  // The printed name differs from the enumerator, so the parser must accept more spellings than
  // KeyCodeName returns.
  EXPECT_EQ(KeyCodeName(KeyCode::Escape), "BACK");
  EXPECT_EQ(ParseKeyCode("escape"), KeyCode::Escape);
  EXPECT_EQ(ParseKeyCode("n"), KeyCode::N);
  EXPECT_EQ(ParseKeyCode("F1"), KeyCode::F1);
  EXPECT_FALSE(ParseKeyCode("nope").has_value());
}

}  // namespace
}  // namespace engine::test

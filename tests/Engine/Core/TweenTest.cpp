/*
 * Checks the easing curves on their own, then runs tweens on one object through whole frames. A
 * tween is started through Tweens, configured by chained calls, and advanced by the driver's steps
 * until it completes, is killed or loses its target. Tests often finish by checking that the pool
 * is empty, so an ended tween must also give up its place. Linear easing is set wherever a value
 * partway through is compared, which keeps the expected numbers simple fractions.
 */
#include <gtest/gtest.h>

#include <functional>

#include "CoreTestSupport.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Tween.h"

namespace engine::test {
namespace {

struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

TEST(EaseTest, KnownPoints) {
  // The in-out curve joins two halves: at 0.25 it is 2 * 0.25^2 = 0.125, at 0.75 it is 1 - 2 *
  // 0.25^2 = 0.875. The Back pair mirror each other: 1 - (-0.0876975) = 1.0876975.
  const EaseCase cases[] = {
      {Ease::Linear, 0.25f, 0.25f},     {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InQuad, 0.5f, 0.25f},      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::OutSine, 0.5f, 0.70710677f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-5f)
        << "ease " << static_cast<int>(c.ease) << " at " << c.t;
  }
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic,
                 Ease::OutCubic, Ease::InOutCubic, Ease::InSine, Ease::OutSine, Ease::InOutSine,
                 Ease::InBack, Ease::OutBack, Ease::InOutBack, Ease::InExpo, Ease::OutExpo,
                 Ease::OutBounce}) {
    // The tolerance is tight enough to catch an exponential curve whose start is not pinned: 2^-10
    // is about 0.001, not 0.
    EXPECT_NEAR(EvaluateEase(e, 0.f), 0.f, 1e-5f) << static_cast<int>(e);
    EXPECT_NEAR(EvaluateEase(e, 1.f), 1.f, 1e-5f) << static_cast<int>(e);
  }
  EXPECT_GT(EvaluateEase(Ease::OutBack, 0.7f), 1.f);   // overshoots near the end
  EXPECT_LT(EvaluateEase(Ease::InBack, 0.2f), 0.f);    // pulls back at the start
}

class TweenTest : public CoreTest {
 protected:
  // Must stay declared before tr, which is bound to this object's transform during construction.
  GameObject* go = GameObject::Create("mover");
  Transform& tr = go->transform();
};

TEST_F(TweenTest, MoveReachesItsEndAndCompletesOnce) {
  int completed = 0;
  Tweens::Move(tr, {10, 0, 0}, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  driver.Step(2, 0.25f);
  EXPECT_NEAR(tr.position().x, 5.f, 1e-4f);
  driver.Step(2, 0.25f);
  // Compared exactly: the last update must land on the target itself, not on an interpolated value
  // close to it.
  EXPECT_EQ(tr.position(), (Vector3{10, 0, 0}));
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(TweenTest, DelayStartsFromTheValueAtThatTimeAndLeftoverTimeCounts) {
  tr.SetLocalScale({1, 1, 1});
  Tweens::Scale(tr, 3.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
  driver.Step(1, 0.3f);
  EXPECT_EQ(tr.localScale(), (Vector3{1, 1, 1}));
  tr.SetLocalScale({2, 2, 2});  // changed during the delay: the tween starts from here
  driver.Step(1, 0.3f);         // 0.1 s past the delay counts in this frame
  // One tenth of the way from 2 to 3 is 2.1. A start value captured when the tween was created
  // would give 1 + 0.1 * 2 = 1.2.
  EXPECT_NEAR(tr.localScale().x, 2.1f, 1e-4f);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeIsStopped) {
  Time::SetTimeScale(0.f);
  Tweens::MoveY(tr, 4.f, 1.f).SetEase(Ease::Linear).SetUpdate(true);
  // Both tweens act on the same position, so each may write its own axis only; the stopped one
  // must not hold back the other.
  Tweens::MoveX(tr, 4.f, 1.f).SetEase(Ease::Linear);
  driver.Step(2, 0.25f);
  EXPECT_NEAR(tr.position().y, 2.f, 1e-4f);
  EXPECT_EQ(tr.position().x, 0.f);
}

struct TurnCase {
  float startY, targetY;
  float halfwayY;  // 0..360
};

// Half turns go the way they were asked (a full spin in two steps of 180 degrees), other
// turns take the shorter way, also across 0.
TEST_F(TweenTest, RotationTweensTurnTheShorterWayAndHalfTurnsKeepTheirSign) {
  // 0 to 180 and 0 to -180 end facing the same way but pass through 90 and 270, so the sign of the
  // request has to survive. 350 to 10 is a turn of +20 and passes through 0.
  const TurnCase cases[] = {
      {0, 180, 90}, {180, 360, 270}, {350, 10, 0}, {0, -90, 315}, {90, 180, 135}, {0, -180, 270},
  };
  for (const auto& c : cases) {
    for (bool local : {false, true}) {
      tr.SetLocalEulerAngles({0, c.startY, 0});
      Tween& tw = local ? Tweens::LocalRotate(tr, {0, c.targetY, 0}, 1.f)
                        : Tweens::Rotate(tr, {0, c.targetY, 0}, 1.f);
      tw.SetEase(Ease::Linear);
      driver.Step(2, 0.25f);
      const float y = tr.localEulerAngles().y;
      // The difference is taken around the circle, so a reading of 359.999 still counts as 0.
      EXPECT_NEAR(Mathf::DeltaAngle(y, c.halfwayY), 0.f, 1e-2f)
          << c.startY << " -> " << c.targetY << (local ? " local" : " world") << ": " << y;
      driver.Step(2, 0.25f);
      // Targets such as 360 or -90 read back as other angles, so the end is compared as a
      // rotation.
      EXPECT_LT(Quaternion::Angle(tr.localRotation(), Quaternion::Euler(0, c.targetY, 0)), 1e-2f);
      EXPECT_EQ(Tweens::Count(), 0);
    }
  }
}

TEST_F(TweenTest, KillByTransformOrGameObjectWithOrWithoutCompleting) {
  int completed = 0;
  Tweens::Move(tr, {1, 0, 0}, 1.f).OnComplete([&] { ++completed; });
  Tweens::Rotate(tr, {0, 90, 0}, 1.f);
  // Returns how many tweens were ended; without the second argument their callbacks stay silent.
  EXPECT_EQ(Tweens::Kill(go->transform()), 2);
  EXPECT_EQ(completed, 0);
  Tweens::Move(tr, {1, 0, 0}, 1.f).OnComplete([&] { ++completed; });
  // Completing puts the target at its end value and runs the callback inside this call, with no
  // frame stepped.
  EXPECT_EQ(Tweens::Kill(*go, true), 1);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tr.position(), (Vector3{1, 0, 0}));
  EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(TweenTest, TweenOfADestroyedTargetEndsSilently) {
  int completed = 0;
  Tweens::LocalMove(tr, {1, 1, 1}, 1.f).OnComplete([&] { ++completed; });
  driver.Step();
  Destroy(go);
  driver.Step(120);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(TweenTest, CompletionCallbacksMayChainAndKillTweens) {
  std::vector<std::string> order;
  // A handle is kept, not the tween, because it is still queried after the tween has been killed.
  TweenHandle other = Tweens::ScaleX(tr, 5.f, 10.f).handle();
  Tweens::MoveX(tr, 1.f, 0.1f).OnComplete([&] {
    order.push_back("first");
    other.Kill();
    // Starts a tween while the completion of another is being handled, so the pool must cope with
    // growth at this point. The inner lambda refers to order in the test body, not to the outer
    // lambda, and may outlive the latter.
    Tweens::MoveX(tr, 2.f, 0.1f).OnComplete([&] { order.push_back("second"); });
  });
  driver.Step(30);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(other.IsActive());
  EXPECT_NEAR(tr.position().x, 2.f, 1e-4f);
}

// Each link starts at the moment the previous one ended, inside the frame, so the chain
// ends at the sum of its durations instead of losing part of a frame per link. Frames of
// 1/8 s; links of 5/16, 4/16 and 7/16 s each end between frames.
TEST_F(TweenTest, ChainStartedFromCompletionsEndsAtTheSumOfItsDurations) {
  tr.SetLocalScale({1, 1, 1});
  double endedAt = -1;
  Tweens::Scale(tr, 0.5f, 0.3125f).SetEase(Ease::Linear).OnComplete([&] {
    Tweens::Scale(tr, 1.f, 0.25f).SetEase(Ease::Linear).OnComplete([&] {
      Tweens::MoveY(tr, 2.f, 0.4375f).SetEase(Ease::Linear).OnComplete([&] {
        endedAt = Time::timeAsDouble();
      });
    });
  });
  driver.Step(3, 0.125f);  // t = 0.375: the shrink ended 1/16 s ago, the growth is 1/4 done
  // The growth runs from 0.5 to 1, so a quarter of it gives 0.5 + 0.25 * 0.5 = 0.625.
  EXPECT_FLOAT_EQ(tr.localScale().x, 0.625f);
  driver.Step(4, 0.125f);  // t = 0.875: the move began at 0.5625
  EXPECT_FLOAT_EQ(tr.position().y, 2.f * 0.3125f / 0.4375f);
  EXPECT_EQ(endedAt, -1);
  driver.Step(1, 0.125f);
  // 0.3125 + 0.25 + 0.4375 = 1. These durations and the frame length are exact in binary, which is
  // why equality can be tested without a tolerance.
  EXPECT_EQ(endedAt, 1.0);
  EXPECT_EQ(tr.position().y, 2.f);
  EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(TweenTest, EndlessChainOfInstantTweensDoesNotHoldUpTheFrame) {
  int links = 0;
  std::function<void()> again = [&] {
    ++links;
    Tweens::MoveX(tr, 1.f, 0.f).OnComplete(again);
  };
  Tweens::MoveX(tr, 1.f, 0.f).OnComplete(again);
  driver.Step();
  const int firstFrame = links;
  // More than one link runs in a frame, yet Step returns, so the work done per frame on such a
  // chain must be bounded.
  EXPECT_GT(firstFrame, 1);
  driver.Step();
  EXPECT_GT(links, firstFrame) << "the rest of the chain goes on in the next frame";
  // The chain never ends by itself, and its callbacks refer to locals of this test, so it is
  // stopped before they go out of scope.
  Tweens::KillAll();
}

TEST_F(TweenTest, FloatTweenJumpAndYoyoLoops) {
  float value = 0.f;
  // Two yoyo loops make one second out and one second back: 4 at 0.5 s, 6 at 1.25 s (8 less a
  // quarter) and 0 at 2 s.
  Tweens::To(*go, [&] { return value; }, [&](float v) { value = v; }, 8.f, 1.f)
      .SetEase(Ease::Linear)
      .SetLoops(2, LoopType::Yoyo);
  Tweens::Jump(tr, {4, 0, 0}, 2.f, 1, 1.f).SetEase(Ease::Linear);
  driver.Step(2, 0.25f);
  EXPECT_NEAR(value, 4.f, 1e-4f);
  EXPECT_NEAR(tr.position().x, 2.f, 1e-4f);
  EXPECT_NEAR(tr.position().y, 2.f, 1e-4f);  // top of the hop
  driver.Step(3, 0.25f);                     // 0.25 s into the way back
  EXPECT_NEAR(value, 6.f, 1e-4f);
  EXPECT_EQ(tr.position(), (Vector3{4, 0, 0}));
  driver.Step(3, 0.25f);
  EXPECT_NEAR(value, 0.f, 1e-4f);
  EXPECT_EQ(Tweens::Count(), 0);
}

}  // namespace
}  // namespace engine::test

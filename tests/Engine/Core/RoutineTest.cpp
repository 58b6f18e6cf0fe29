/*
 * Follows coroutines through their waits, nesting, stopping and failure. Routines mark the frame
 * in which they reach each point, so the expected lists state exactly when a wait ended. A routine
 * runs at once up to its first wait when started, and belongs to the behaviour that started it:
 * stopping, destroying or deactivating that owner matters to it. The engine's running count shows
 * that ended routines are really removed.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "CoreTestSupport.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Tween.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

// A behaviour whose routines write "<what>@<frame>" into its journal.
class Runner : public Behaviour {
 public:
  std::vector<std::string> seen;
  void Mark(const std::string& what) {
    seen.push_back(what + "@" + std::to_string(Time::frameCount()));
  }
};

class RoutineTest : public CoreTest {
 protected:
  // Initialised while the fixture is constructed, after its CoreTest base, so the engine must be
  // ready before SetUp runs.
  Runner* runner = GameObject::Create("runner")->AddComponent<Runner>();
};

Routine WaitScaled(Runner* r, float s) {
  co_await Wait(s);
  r->Mark("scaled");
}
Routine WaitReal(Runner* r, float s) {
  co_await WaitRealtime(s);
  r->Mark("real");
}

TEST_F(RoutineTest, ScaledWaitsFollowTimeScaleRealtimeWaitsDoNot) {
  // At half speed a 0.1 s frame adds 0.05 s of scaled time, so one scaled second takes 20 frames
  // while the realtime wait ends after 10.
  Time::SetTimeScale(0.5f);
  runner->StartCoroutine(WaitScaled(runner, 1.f));
  runner->StartCoroutine(WaitReal(runner, 1.f));
  // Frames of 0.1 s: one real second is 10 frames, one scaled second is 20.
  driver.Step(9, 0.1f);
  EXPECT_TRUE(runner->seen.empty());
  driver.Step(1, 0.1f);
  EXPECT_THAT(runner->seen, ElementsAre("real@10"));
  driver.Step(9, 0.1f);
  EXPECT_EQ(runner->seen.size(), 1u);
  driver.Step(1, 0.1f);
  EXPECT_THAT(runner->seen, ElementsAre("real@10", "scaled@20"));
}

TEST_F(RoutineTest, FrameWaitsAndConditions) {
  bool open = false;
  // State comes in as parameters because those are stored in the coroutine's own frame. Captures
  // stay in the lambda object, which must outlive the routine if its body uses them.
  auto routine = [](Runner* r, bool* flag) -> Routine {
    r->Mark("begin");
    co_await NextFrame();
    r->Mark("next");
    co_await EndOfFrame();
    r->Mark("end");
    co_await WaitUntil([flag] { return *flag; });
    r->Mark("until");
    co_await WaitWhile([flag] { return *flag; });
    r->Mark("while");
    co_await Wait(0.f);
    r->Mark("zero");
  };
  driver.Step();  // frame 1
  runner->StartCoroutine(routine(runner, &open));
  driver.Step(2);  // frames 2, 3
  // Changed between frames 3 and 4, so WaitUntil ends in frame 4. The flag is cleared before frame
  // 6, which ends WaitWhile, and even a zero wait then takes until frame 7.
  open = true;
  driver.Step(2);  // 4, 5
  open = false;
  driver.Step(2);  // 6, 7
  EXPECT_THAT(runner->seen,
              ElementsAre("begin@1", "next@2", "end@2", "until@4", "while@6", "zero@7"));
}

// Waits and tweens that follow one another count from the moment the previous link ended
// (between frames), not from the frame that noticed it. Frames of 1/8 s.
TEST_F(RoutineTest, ChainsOfWaitsAndTweensDoNotDriftByAFramePerLink) {
  Transform& tr = runner->transform();
  auto waitsThenTween = [](Runner* r, Transform* t) -> Routine {
    co_await Wait(0.3125f);  // over at 0.3125, seen at 0.375
    r->Mark("a");
    co_await Wait(0.25f);  // over at 0.5625
    r->Mark("b");
    // Starting from 0.5625, the move ends at 1.0, in frame 8. Counted from frame 5 at 0.625 it
    // would end at 1.0625 and miss the eight frames stepped here.
    Tweens::MoveX(*t, 1.f, 0.4375f).OnComplete([r] { r->Mark("moved"); });  // ends at 1.0
  };
  auto waitAfterTween = [](Runner* r) -> Routine {
    // Counted from frame 3 at 0.375, when the tween's end was noticed, this would be over at
    // 0.6875 and be marked in frame 6 instead of 5.
    co_await Wait(0.3125f);  // from the tween's end at 0.3125: over at 0.625
    r->Mark("after-tween");
  };
  runner->StartCoroutine(waitsThenTween(runner, &tr));
  Tweens::ScaleX(tr, 2.f, 0.3125f).OnComplete([this, waitAfterTween] {
    runner->StartCoroutine(waitAfterTween(runner));
  });
  // Eighths and sixteenths of a second are exact in binary, so the boundary at 1.0 is hit without
  // rounding error.
  driver.Step(8, 0.125f);
  EXPECT_THAT(runner->seen, ElementsAre("a@3", "b@5", "after-tween@5", "moved@8"));
}

TEST_F(RoutineTest, NestedRoutineResumesItsCallerWhenItEnds) {
  auto inner = [](Runner* r) -> Routine {
    r->Mark("inner-start");
    co_await NextFrame();
    r->Mark("inner-end");
  };
  auto outer = [inner](Runner* r) -> Routine {
    r->Mark("outer-start");
    // Awaiting a routine runs it straight away and costs no extra frame on return: inner-end and
    // outer-end both fall in frame 1.
    co_await inner(r);
    r->Mark("outer-end");
    co_await NextFrame();
    r->Mark("outer-last");
  };
  runner->StartCoroutine(outer(runner));
  driver.Step(3);
  EXPECT_THAT(runner->seen, ElementsAre("outer-start@0", "inner-start@0", "inner-end@1",
                                        "outer-end@1", "outer-last@2"));
}

// Writes through the given pointer on every resume, so the counter has to outlive the routine.
Routine Forever(Runner* r, int* ticks) {
  for (;;) {
    co_await NextFrame();
    ++*ticks;
  }
}

TEST_F(RoutineTest, StopCoroutineStopAllAndDestroyStopRoutines) {
  int a = 0, b = 0, c = 0;
  RoutineHandle ha = runner->StartCoroutine(Forever(runner, &a));
  runner->StartCoroutine(Forever(runner, &b));
  auto* other = GameObject::Create("other")->AddComponent<Runner>();
  other->StartCoroutine(Forever(other, &c));
  driver.Step(2);
  EXPECT_EQ(a, 2);
  runner->StopCoroutine(ha);
  EXPECT_FALSE(runner->IsRunning(ha));
  driver.Step();
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
  runner->StopAllCoroutines();
  Destroy(&other->gameObject());
  driver.Step(2);
  EXPECT_EQ(b, 3);
  // Two frames, then one, then the frame in which the queued destruction is carried out: 2 + 1 + 1
  // = 4.
  EXPECT_EQ(c, 4);  // resumed in the frame it was destroyed, then never again
  EXPECT_EQ(driver.engine().routines().runningCount(), 0);
}

TEST_F(RoutineTest, RoutineMayStopItselfOrDestroyItsOwnerWhileRunning) {
  class SelfStopper : public Behaviour {
   public:
    RoutineHandle self;
    int after = 0;
    Routine Body() {
      co_await NextFrame();
      StopCoroutine(self);
      co_await NextFrame();  // the frame is destroyed at this suspension
      ++after;
    }
  };
  auto* s = GameObject::Create("s")->AddComponent<SelfStopper>();
  // The body waits before it reads self, so the handle is stored by the time the routine tries to
  // stop itself.
  s->self = s->StartCoroutine(s->Body());
  driver.Step(3);
  EXPECT_EQ(s->after, 0);

  auto owner = [](GameObject* go, int* reached) -> Routine {
    co_await NextFrame();
    // Destroys the routine's owner from inside the routine. The body runs on to its next wait and
    // is dropped there, so reached stops at 1.
    DestroyImmediate(go);
    ++*reached;  // still running: only locals are touched
    co_await NextFrame();
    ++*reached;
  };
  int reached = 0;
  auto* doomed = GameObject::Create("doomed")->AddComponent<Runner>();
  doomed->StartCoroutine(owner(&doomed->gameObject(), &reached));
  driver.Step(3);
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(driver.engine().routines().runningCount(), 0);
}

TEST_F(RoutineTest, ExceptionInARoutineIsLoggedAndEndsOnlyThatRoutine) {
  auto bad = []() -> Routine {
    co_await NextFrame();
    throw std::runtime_error("routine failed");
  };
  int ticks = 0;
  runner->StartCoroutine(bad());
  runner->StartCoroutine(Forever(runner, &ticks));
  driver.Step(3);
  EXPECT_TRUE(driver.log().Contains("routine failed"));
  // The log entry names the type of the behaviour that owns the routine, not only the exception's
  // text.
  EXPECT_TRUE(driver.log().Contains("Runner"));
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(driver.engine().routines().runningCount(), 1);
}

TEST_F(RoutineTest, StartOnInactiveObjectIsRefused) {
  runner->gameObject().SetActive(false);
  int ticks = 0;
  // The refusal is reported through an invalid handle and a log entry, not an exception.
  EXPECT_FALSE(runner->StartCoroutine(Forever(runner, &ticks)).valid());
  EXPECT_TRUE(driver.log().Contains("inactive"));
}

}  // namespace
}  // namespace engine::test

/*
 * Fixes the order in which hooks, routines, tweens and engine systems run, and when objects wake,
 * start, switch off and on, or stay dormant. Recorder and the probes write into one shared
 * journal, so calls made by different mechanisms appear in a single sequence. The usual pattern is
 * to run the setup frames, clear the journal, act, and compare what was written. Further tests
 * cover exceptions in hooks, lookups, and the application's pause, focus and quit notices.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "CoreTestSupport.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Tween.h"
#include "Engine/Storage/SettingsStore.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

// Logs where each phase of the frame happens, through every mechanism the frame drives.
class PhaseProbe : public Recorder {
 public:
  using Recorder::Recorder;
  // Launches both routines and the tween from Start, so by the next frame each of them is already
  // waiting for its own phase. The tween lasts 100 seconds and the test steps only 0.04, so it
  // cannot finish and keeps calling its setter.
  void Start() override {
    Recorder::Start();
    StartCoroutine(Timed());
    StartCoroutine(AtEnd());
    Tweens::To(*this, [] { return 0.f; }, [this](float) { Note("Tween"); }, 1.f, 100.f);
  }
  Routine Timed() {
    for (;;) {
      co_await NextFrame();
      Note("Routine");
    }
  }
  Routine AtEnd() {
    for (;;) {
      co_await EndOfFrame();
      Note("EndOfFrame");
    }
  }
};

// Shares the behaviours' journal, so the system's calls are interleaved with theirs and their
// relative order can be compared.
class SystemProbe : public EngineSystem {
 public:
  explicit SystemProbe(std::shared_ptr<Journal> j) : journal(std::move(j)) {}
  void FixedStep(float) override { journal->push_back("system.FixedStep"); }
  void BeforeUpdate() override { journal->push_back("system.BeforeUpdate"); }
  void AfterLateUpdate() override { journal->push_back("system.AfterLateUpdate"); }
  std::shared_ptr<Journal> journal;
};

TEST_F(CoreTest, OneFrameRunsThePhasesInTheDocumentedOrder) {
  auto* go = GameObject::Create("probe");
  go->AddComponent<PhaseProbe>(journal, "p");
  driver.engine().AddSystem(std::make_unique<SystemProbe>(journal));
  // Start, the first leg of each routine and the creation of the tween happen here. Clearing the
  // journal afterwards leaves a frame in which everything is already running.
  driver.Step(1, 0.02f);  // Start, its routines begin; tween created this frame
  journal->clear();
  // A 0.02 s frame holds one fixed step, so FixedUpdate and FixedStep show up once each. A longer
  // frame could repeat them and break the exact list.
  driver.Step(1, 0.02f);  // exactly one fixed step of 0.02
  EXPECT_THAT(*journal, ElementsAre("p.FixedUpdate", "system.FixedStep", "system.BeforeUpdate",
                                    "p.Update", "p.Routine", "p.Tween", "p.LateUpdate",
                                    "system.AfterLateUpdate", "p.EndOfFrame"));
}

TEST_F(CoreTest, AwakeOfEveryObjectCreatedInAFrameComesBeforeAnyStart) {
  class Spawner : public Recorder {
   public:
    using Recorder::Recorder;
    std::shared_ptr<Journal> j;
    void Update() override {
      Recorder::Update();
      // Without this guard each further Update would spawn another pair, and the second frame's
      // lists would not hold.
      if (!spawned) {
        spawned = true;
        for (const char* name : {"a", "b"}) {
          GameObject::Create(name)->AddComponent<Recorder>(j, name);
        }
      }
    }
    bool spawned = false;
  };
  auto* s = GameObject::Create("spawner")->AddComponent<Spawner>(journal, "s");
  s->j = journal;
  driver.Step();
  // The spawned objects awake at once, but start only in the next frame, before Update.
  EXPECT_THAT(*journal, ElementsAre("s.Awake", "s.OnEnable", "s.Start", "s.Update", "a.Awake",
                                    "a.OnEnable", "b.Awake", "b.OnEnable", "s.LateUpdate"));
  journal->clear();
  driver.Step();
  EXPECT_THAT(Only("Start"), ElementsAre("a.Start", "b.Start"));
  EXPECT_THAT(Only("Update"), ElementsAre("s.Update", "a.Update", "b.Update"));
}

TEST_F(CoreTest, SceneBuilderDefersAwakeUntilItReturnsSoFieldsCanBeWired) {
  Recorder* seenInAwake = nullptr;
  class Wired : public Behaviour {
   public:
    Ref<Recorder> other;
    Recorder** seen = nullptr;
    // Writes through a pointer that stays null until the builder sets it. An Awake run inside
    // AddComponent would dereference null, so the test depends on hooks waiting for the builder to
    // return.
    void Awake() override { *seen = other.get(); }
  };
  // The builder captures locals by reference, so the load has to happen while this test is still
  // running, as it does just below.
  SceneManager::RegisterScene(1, "level", [&] {
    auto* w = GameObject::Create("w")->AddComponent<Wired>();
    w->seen = &seenInAwake;
    journal->push_back("builder.wiring");
    w->other = AddRecorder(GameObject::Create("r"), "r");
  });
  ASSERT_TRUE(driver.LoadScene(1));
  EXPECT_NE(seenInAwake, nullptr);
  // The wiring note is written before the recorder is added, and r.Awake still follows it because
  // hooks are held back until the builder ends.
  EXPECT_THAT(*journal, ElementsAre("builder.wiring", "r.Awake", "r.OnEnable"));
}

TEST_F(CoreTest, DisabledBehaviourGetsNoUpdateAndStartsWhenFirstEnabled) {
  auto* r = AddRecorder(GameObject::Create("r"), "r");
  // AddComponent has already run Awake and OnEnable, so clearing the journal after this leaves
  // only what the disabled behaviour does during the frames.
  r->SetEnabled(false);
  journal->clear();
  driver.Step(2);
  EXPECT_TRUE(journal->empty());
  // OnEnable comes from this call; Start waits for the next frame and precedes the first Update.
  r->SetEnabled(true);
  driver.Step();
  EXPECT_THAT(WithoutFixed(), ElementsAre("r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"));
}

TEST_F(CoreTest, ABehaviourSwitchedOffAndOnBeforeItsFirstFrameStartsOnceWhenItRuns) {
  auto* r = AddRecorder(GameObject::Create("r"), "r");
  r->SetEnabled(false);
  r->SetEnabled(true);
  r->SetEnabled(false);
  driver.Step(2);
  // Counting the earlier one, the behaviour is switched on three times before it ever runs in a
  // frame. Start must still come once, followed by two ordinary frames.
  r->SetEnabled(true);
  r->SetEnabled(false);
  r->SetEnabled(true);
  journal->clear();
  driver.Step(2);
  EXPECT_THAT(WithoutFixed(), ElementsAre("r.Start", "r.Update", "r.LateUpdate", "r.Update", "r.LateUpdate"));
}

TEST_F(CoreTest, InactiveObjectAwakesOnFirstActivation) {
  auto* parent = GameObject::Create("parent");
  // Done before the child exists, so the recorder is added to an object that is inactive through
  // its parent. Its Awake is held back although the child itself was never switched off.
  parent->SetActive(false);
  auto* child = GameObject::Create("child", &parent->transform());
  AddRecorder(child, "c");
  driver.Step();
  EXPECT_TRUE(journal->empty());
  EXPECT_FALSE(child->activeInHierarchy());
  // Awake and OnEnable run inside this call; no Step is needed before the journal is checked.
  parent->SetActive(true);
  EXPECT_THAT(*journal, ElementsAre("c.Awake", "c.OnEnable"));
}

TEST_F(CoreTest, DeactivatingCallsOnDisableOnChildrenAndStopsTheirRoutines) {
  class Looper : public Behaviour {
   public:
    int ticks = 0;
    void Start() override { StartCoroutine(Loop()); }
    Routine Loop() {
      for (;;) {
        co_await NextFrame();
        ++ticks;
      }
    }
  };
  auto* parent = GameObject::Create("parent");
  AddRecorder(parent, "p");
  auto* child = GameObject::Create("child", &parent->transform());
  AddRecorder(child, "c");
  auto* looper = child->AddComponent<Looper>();
  driver.Step(3);
  const int before = looper->ticks;
  EXPECT_GT(before, 0);
  journal->clear();
  parent->SetActive(false);
  EXPECT_THAT(*journal, ElementsAre("p.OnDisable", "c.OnDisable"));
  // Checked before another frame runs: the routines are dropped by the deactivation itself, not at
  // their next resume.
  EXPECT_EQ(looper->runningCoroutineCount(), 0);
  parent->SetActive(true);
  driver.Step(3);
  // Start runs once in a behaviour's life, so nothing launches the loop again. A behaviour that
  // needs its routine after reactivation has to start it from OnEnable.
  EXPECT_EQ(looper->ticks, before);  // not resumed after reactivation
}

TEST_F(CoreTest, ExceptionInUpdateIsLoggedAndOtherBehavioursStillUpdate) {
  class Thrower : public Behaviour {
   public:
    void Update() override { throw std::runtime_error("boom"); }
  };
  GameObject::Create("bad")->AddComponent<Thrower>();
  AddRecorder(GameObject::Create("good"), "g");
  driver.Step(2);
  EXPECT_EQ(Only("Update").size(), 2u);
  // One entry per frame: a behaviour that throws is not switched off and is called again in the
  // next frame.
  EXPECT_EQ(driver.log().Count("Thrower.Update"), 2);
  EXPECT_TRUE(driver.log().Contains("boom"));
}

TEST_F(CoreTest, TemplatesNeverRunHooks) {
  auto* templ = GameObject::CreateTemplate("templ");
  AddRecorder(templ, "t");
  // Being parented to a template is enough to keep the child dormant; it needs no template flag of
  // its own from the caller.
  AddRecorder(GameObject::Create("child", &templ->transform()), "tc");
  driver.Step(2);
  EXPECT_TRUE(journal->empty());
  EXPECT_TRUE(templ->isTemplate());
  EXPECT_FALSE(templ->activeInHierarchy());
  EXPECT_EQ(GameObject::Find("templ"), nullptr);
  EXPECT_TRUE(driver.engine().FindObjectsOfType<Recorder>().empty());
}

TEST_F(CoreTest, FindsObjectsByNameTagAndType) {
  auto* a = GameObject::Create("a");
  a->tag = "gate";
  AddRecorder(a, "a");
  auto* b = GameObject::Create("b");
  AddRecorder(b, "b");
  // Leaves one active and one inactive recorder, so the default search finds 1 and the search that
  // includes inactive objects finds 2.
  b->SetActive(false);
  EXPECT_EQ(GameObject::Find("a"), a);
  EXPECT_EQ(GameObject::Find("b"), nullptr);  // inactive
  EXPECT_EQ(GameObject::FindWithTag("gate"), a);
  EXPECT_EQ(driver.engine().FindObjectsOfType<Recorder>().size(), 1u);
  EXPECT_EQ(driver.engine().FindObjectsOfType<Recorder>(true).size(), 2u);
  EXPECT_EQ(a->GetComponent<Recorder>()->label_, "a");
  EXPECT_EQ(a->GetComponent<Transform>(), &a->transform());
}

TEST_F(CoreTest, PauseAndQuitReachBehavioursAndSaveSettings) {
  class AppHooks : public Behaviour {
   public:
    std::vector<std::string> seen;
    void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
    void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
    void OnApplicationQuit() override { seen.push_back("quit"); }
  };
  auto* h = GameObject::Create("h")->AddComponent<AppHooks>();
  // Makes an unsaved change, so the check after the pause shows that pausing writes the settings
  // out.
  driver.engine().settings().SetInt("k", 7);
  driver.engine().SetApplicationPause(true);
  EXPECT_FALSE(driver.engine().settings().HasUnsavedChanges());
  driver.engine().SetApplicationPause(false);
  driver.engine().SetApplicationFocus(false);
  // The quit hook is called within Quit, since no frame is stepped before the list is compared.
  driver.engine().Quit();
  EXPECT_THAT(h->seen, ElementsAre("pause", "resume", "blur", "quit"));
  EXPECT_TRUE(driver.engine().quitRequested());
}

}  // namespace
}  // namespace engine::test

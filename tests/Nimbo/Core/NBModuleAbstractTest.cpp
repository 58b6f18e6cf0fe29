// The initialization tree: completion upward, disabled modules, time-outs with late
// results, manual start-up, logging rules and exceptions at the entry points.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Nimbo/Core/NBModuleInitializer.h"
#include "Nimbo/RemoteConfig/NBRemoteConfig.h"
#include "Nimbo/NimboTestSupport.h"
#include "TestModules.h"

namespace nimbo_test {
namespace {

using Nimbo::InitializationStatus;

// Fixture for one module tree per test. A test builds modules on an inactive object, sets their
// public fields, activates it, attaches recorders and then steps the driver. The expectations rely
// on activation running the creation step and on start following in the first Step.
class ModuleTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    res_.Write("Nimbo/NBMainSettings", R"({"LogLevel": 1})");
    WriteTestSettings(true);
    ResetNimbo(res_.root());
    // The journal is one static vector for the whole process, so entries of the previous test
    // would still be in it.
    Journal().clear();
  }

  // Rewrites the settings asset and drops the loaded copy. ResetNimbo does not unload this
  // settings class, so without the Unload a test could still see the old logEnabled value.
  void WriteTestSettings(bool logEnabled) {
    res_.Write("Nimbo/TestModuleSettings",
               std::string(R"({"moduleInfo": {"Id": "t", "Name": "TestModule", "Version": "2.1"},)") +
                   R"("LogColor": {"r": 0, "g": 1, "b": 0, "a": 1}, "logEnabled": )" +
                   (logEnabled ? "true" : "false") + "}");
    TestModuleSettings::Unload();
  }

  // The object stays inactive while the test configures the modules, so that their
  // creation step sees the configuration.
  engine::GameObject* NewInactive() {
    auto* go = engine::GameObject::Create("Tree");
    go->SetActive(false);
    return go;
  }

  // Must come before AddProvider, which needs the manager's callbacks. With succeedAfter left at
  // 0, the Initialize made from OnStart completes the manager's own work within the same call.
  ManagerModule* AddManager(engine::GameObject* go) {
    auto* m = go->AddComponent<ManagerModule>();
    m->label = "manager";
    m->eventName = "Manager";
    m->remoteKey = "NBTestManager";
    m->initializeOnStart = true;
    m->Callbacks();  // exists from construction
    return m;
  }

  // The provider leaves initializeOnStart false: it begins when the manager raises Initialization,
  // through startOn, and the manager waits for it through parent.
  template <class P>
  P* AddProvider(engine::GameObject* go, ManagerModule* m, float succeedAfter) {
    auto* p = go->template AddComponent<P>();
    p->label = "provider";
    p->eventName = "Provider";
    p->remoteKey = "NBTestProvider";
    p->parent = m;
    p->startOn = &m->Callbacks();
    p->succeedAfter = succeedAfter;
    return p;
  }

  // Keeps the OnInitialized results in order, so a test can tell one report from two. The tests
  // attach it between activation and the first Step, before the module can complete.
  template <class M>
  std::vector<bool>& Record(M* module) {
    auto& results = results_.emplace_back();
    recorders_.push_back(
        module->Subscribe(module->Callbacks().OnInitialized, [&results](bool ok) { results.push_back(ok); }));
    return results;
  }

  TempResources res_;
  engine::HeadlessDriver driver_;
  std::deque<std::vector<bool>> results_;  // stable references for the handlers
  // Declared after results_, so destroyed before it: the subscriptions go while the vectors their
  // handlers write to still exist.
  std::deque<Nimbo::NBSubscription<bool>> recorders_;
};

TEST_F(ModuleTreeTest, ModuleWithoutChildrenCompletesWhenItsWorkEnds) {
  auto* go = NewInactive();
  auto* m = AddManager(go);
  go->SetActive(true);
  auto& done = Record(m);
  // True before the module has started, since there is no child to wait for.
  EXPECT_TRUE(m->IsChildCompleted());
  driver_.Step();

  EXPECT_TRUE(m->IsInitialized());
  EXPECT_EQ(m->InitializationStatus(), InitializationStatus::COMPLETED);
  EXPECT_EQ(done, std::vector<bool>{true});
  EXPECT_TRUE(driver_.log().Contains("[NB Manager] Version : 2.1"));
  EXPECT_TRUE(driver_.log().Contains("[NB Manager] [2.1] Initialization started..."));
  EXPECT_TRUE(driver_.log().Contains("[NB Manager] ...initialization succeeded after 0 secs !"));
}

TEST_F(ModuleTreeTest, ParentReportsOnlyOnceItsChildrenAreComplete) {
  auto* go = NewInactive();
  auto* m = AddManager(go);
  // Finishes after 1 s of game time, so the first Step shows the tree half done and the 1.2 s
  // below carry it past the end.
  auto* p = AddProvider<ProviderModule>(go, m, 1.f);
  go->SetActive(true);
  auto& managerDone = Record(m);
  driver_.Step();

  // The manager's own work is done at once, but its child still runs.
  EXPECT_EQ(m->SelfInitializationStatus(), InitializationStatus::COMPLETED);
  EXPECT_EQ(m->InitializationStatus(), InitializationStatus::IN_PROGRESS);
  EXPECT_EQ(p->InitializationStatus(), InitializationStatus::IN_PROGRESS);
  EXPECT_FALSE(m->IsInitialized());
  EXPECT_EQ(m->TotalSubModules(), 1.f);
  EXPECT_EQ(m->TotalSubModulesCompleted(), 0.f);
  EXPECT_TRUE(managerDone.empty());

  driver_.RunSeconds(1.2f);
  EXPECT_TRUE(p->IsInitialized());
  EXPECT_TRUE(m->IsInitialized());
  EXPECT_EQ(m->TotalSubModulesCompleted(), 1.f);
  EXPECT_EQ(managerDone, std::vector<bool>{true});
}

TEST_F(ModuleTreeTest, DisabledModuleCountsAsSucceededWithoutRunning) {
  // The key equals the provider's remoteKey and is registered before activation, so the value is
  // there when the module looks it up.
  Nimbo::NBRemoteConfig::AddDefaultValue("NBTestProvider", false);
  auto* go = NewInactive();
  auto* m = AddManager(go);
  auto* p = AddProvider<ProviderModule>(go, m, -1.f);  // would never finish if it ran
  go->SetActive(true);
  auto& managerDone = Record(m);
  driver_.Step();

  EXPECT_TRUE(driver_.log().Contains("[NB Provider] Module disabled ! (Remote =False)"));
  EXPECT_TRUE(p->IsInitialized());
  EXPECT_TRUE(m->IsInitialized());
  EXPECT_EQ(managerDone, std::vector<bool>{true});
  const auto& j = Journal();
  // A disabled module still passes through ClearInitialization, which also drops its startOn
  // subscription, but it does not reach InitializeModule.
  EXPECT_NE(std::find(j.begin(), j.end(), "provider.clear"), j.end());
  EXPECT_EQ(std::find(j.begin(), j.end(), "provider.init"), j.end());
}

TEST_F(ModuleTreeTest, SecondInitializeIsRefusedOnlyAfterSuccess) {
  struct Case {
    const char* name;
    float succeedAfter;
    int startedLines;
    int alreadyWarnings;
  };
  // With succeedAfter 0 the first call completes before it returns, so the second only warns: 1
  // started line, 1 warning. With -1 the module is still running, so the second call starts it
  // again: 2 started lines, 0 warnings.
  for (const Case& c : {Case{"after success", 0.f, 1, 1}, Case{"in progress", -1.f, 2, 0}}) {
    SCOPED_TRACE(c.name);
    driver_.log().Clear();
    auto* go = NewInactive();
    auto* m = AddManager(go);
    // With this true, a run of OnStart would add an Initialize of its own to the counts.
    m->initializeOnStart = false;
    m->succeedAfter = c.succeedAfter;
    go->SetActive(true);
    m->Initialize();
    m->Initialize();
    EXPECT_EQ(driver_.log().Count("[NB Manager] [2.1] Initialization started..."), c.startedLines);
    EXPECT_EQ(driver_.log().Count("[NB Manager] Module already initialized !"), c.alreadyWarnings);
    // The driver outlives the case, so the object is removed here rather than carried into the
    // next one.
    engine::DestroyImmediate(go);
  }
}

TEST_F(ModuleTreeTest, CompletionAfterSuccessChangesNothing) {
  auto* go = NewInactive();
  auto* m = AddManager(go);
  go->SetActive(true);
  auto& done = Record(m);
  driver_.Step();
  // Once the module has succeeded, a later result is refused with a warning: the state stays and
  // the recorder gets no second entry.
  m->Complete(false);
  EXPECT_TRUE(driver_.log().Contains("[NB Manager] End of initialization has already been triggered !"));
  EXPECT_TRUE(m->IsInitialized());
  EXPECT_EQ(done, std::vector<bool>{true});
}

TEST_F(ModuleTreeTest, TimedOutChildSucceedsLateWhileTheManagerStaysFailed) {
  auto* go = NewInactive();
  auto* m = AddManager(go);
  // 6 s lies past the time limit, which the checks below place between 5.0 and 5.2 s, so the
  // failure is reported first and the success arrives afterwards.
  auto* p = AddProvider<ProviderModule>(go, m, 6.f);
  go->SetActive(true);
  auto& managerDone = Record(m);
  auto& providerDone = Record(p);
  driver_.Step();

  driver_.RunSeconds(5.0f);  // 25 checks of 0.2 s: not yet over the limit
  EXPECT_TRUE(providerDone.empty());
  EXPECT_TRUE(managerDone.empty());

  driver_.RunSeconds(0.4f);  // the 26th check ends both time-outs
  EXPECT_EQ(providerDone, std::vector<bool>{false});
  // The manager's own work ended in the first frame, yet it is still waiting for its child, so it
  // runs out of time as well.
  EXPECT_EQ(managerDone, std::vector<bool>{false});
  EXPECT_TRUE(driver_.log().Contains("[NB Provider] ...initialization failed after 5.2"));
  EXPECT_TRUE(driver_.log().Contains("[NB Manager] TestModule is init : False"));
  EXPECT_TRUE(driver_.log().Contains("[NB Manager] Is self init : False"));

  driver_.RunSeconds(1.0f);  // the provider's own success at 6 s
  // Unlike a success, a failure can still be replaced: the late InitializationComplete(true) from
  // the coroutine is accepted and reported as a second result. The manager has already reported
  // its failure and is not revised.
  EXPECT_EQ(providerDone, (std::vector<bool>{false, true}));
  EXPECT_TRUE(p->IsInitialized());
  EXPECT_EQ(managerDone, std::vector<bool>{false});
  EXPECT_FALSE(m->IsInitialized());
}

TEST_F(ModuleTreeTest, ModuleWithoutTimerWaitsForever) {
  auto* go = NewInactive();
  auto* m = AddManager(go);
  m->succeedAfter = -1.f;
  m->InitWithoutTimer();
  go->SetActive(true);
  auto& done = Record(m);
  // Longer than the 5.2 s at which a timed module fails in the test above, so an empty list means
  // that no time-out ended the wait.
  driver_.RunSeconds(7.f);
  EXPECT_TRUE(done.empty());
  m->Complete(true);
  EXPECT_EQ(done, std::vector<bool>{true});
}

TEST_F(ModuleTreeTest, ManualModeIgnoresEngineStartAndRunsThreePasses) {
  auto* go = NewInactive();
  auto* m = AddManager(go);
  m->initializeOnStart = false;
  // Added by hand instead of through AddProvider: with no parent, no startOn and no
  // initializeOnStart, its Initialize can only come from the initializer.
  auto* p = go->AddComponent<ProviderModule>();
  p->label = "provider";
  p->eventName = "Provider";
  Nimbo::NBModuleInitializer initializer;
  // Both modules join the initializer while the object is inactive, so activation and the three
  // frames after it leave their hooks unrun.
  initializer.AddModule(m);
  initializer.AddModule(p);
  go->SetActive(true);
  driver_.Step(3);
  EXPECT_TRUE(Journal().empty());
  EXPECT_TRUE(driver_.log().Contains("[NB Manager] Manual initialization is enabled !"));

  initializer.ForceInit();
  // Each pass goes over both modules in the order they were added before the next pass begins, so
  // both awakes precede the first start and both starts the first init. No Step is needed, as
  // ForceInit runs the passes before it returns.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"manager.awake", "provider.awake", "manager.start",
                                                  "provider.start", "manager.init", "provider.init"}));
  EXPECT_TRUE(driver_.log().Contains("[NB Provider] Manual initialization unlocked !"));
  EXPECT_TRUE(m->IsInitialized());
  EXPECT_TRUE(p->IsInitialized());
}

TEST_F(ModuleTreeTest, FormatLogTrimsTheEventNameAndJoinsLines) {
  struct Case {
    const char* eventName;
    std::vector<std::string> lines;
    const char* expected;
  };
  auto* go = NewInactive();
  auto* m = AddManager(go);
  for (const Case& c : {Case{" Spaced Name ", {"first", "second"}, "[NB Spaced Name] first\nsecond"},
                        Case{"SDK", {"single"}, "[NB SDK] single"},
                        Case{"\tTab\t", {"a", "b", "c"}, "[NB Tab] a\nb\nc"}}) {
    // The same module is renamed for each case, so FormatLog has to read EventName afresh. Only
    // the outer whitespace goes, and "Spaced Name" keeps its inner space.
    m->eventName = c.eventName;
    EXPECT_EQ(m->FormatLog(c.lines), c.expected);
  }
}

TEST_F(ModuleTreeTest, MissingSettingsStopTheCreationStep) {
  auto* go = NewInactive();
  auto* m = AddManager(go);
  auto* p = AddProvider<ProviderModule>(go, m, 0.f);
  // Settings() now returns null, and the creation step gives up before the module registers with
  // its parent or runs OnAwake.
  p->missingSettings = true;
  p->eventName = "Test";
  go->SetActive(true);
  // Checked without a Step, as the creation step runs during SetActive.
  EXPECT_TRUE(driver_.log().Contains("[NB Test] TestSettings is null !"));
  EXPECT_TRUE(m->SubModules().empty());
  const auto& j = Journal();
  EXPECT_EQ(std::find(j.begin(), j.end(), "provider.awake"), j.end());
}

TEST_F(ModuleTreeTest, ExceptionsAreCaughtAndLoggedAsCriticalLines) {
  auto* go = NewInactive();
  auto* m = AddManager(go);
  auto* p = AddProvider<ProviderModule>(go, m, 0.f);
  p->throwInInit = true;
  // It has no parent, so its failure in OnAwake does not count towards the manager's result; the
  // manager fails through the provider.
  auto* q = go->AddComponent<SecondProviderModule>();
  q->eventName = "Second";
  q->throwInAwake = true;
  go->SetActive(true);
  auto& managerDone = Record(m);
  auto& providerDone = Record(p);
  driver_.Step();

  bool initLine = false, awakeLine = false;
  for (const auto& line : driver_.log().Lines()) {
    if (line.level != engine::LogLevel::Error) continue;
    // Calling rfind with position 0 tests for a prefix, so what follows the line break is not
    // compared. The |= keeps a match found on an earlier line.
    initLine |= line.text.rfind("[NB Provider] An exception was raised during init flow :init failed\n", 0) == 0;
    awakeLine |= line.text.rfind("[NB Second] An exception was raised during Awake :awake failed\n", 0) == 0;
  }
  EXPECT_TRUE(initLine);
  EXPECT_TRUE(awakeLine);
  // The failed child completes as failed, so its parent is not blocked.
  EXPECT_EQ(providerDone, std::vector<bool>{false});
  EXPECT_EQ(managerDone, std::vector<bool>{false});
}

TEST_F(ModuleTreeTest, LogRulesFollowRemoteLevelModuleSwitchAndCoreLevel) {
  struct Case {
    bool moduleLogs;
    int coreLevel;
    std::optional<int> remoteLevel;  // none: "NBLogLevel" not registered yet
    bool shown;
  };
  // At remote level 0 a line needs both the module switch and core level 1, so either one being
  // off hides it. At remote level 1, or with no level registered, it shows even with both off.
  for (const Case& c : {Case{true, 1, 0, true}, Case{false, 1, 0, false}, Case{true, 0, 0, false},
                        Case{false, 0, 1, true}, Case{false, 0, std::nullopt, true}}) {
    SCOPED_TRACE(testing::Message() << c.moduleLogs << c.coreLevel << c.remoteLevel.value_or(-99));
    res_.Write("Nimbo/NBMainSettings", "{\"LogLevel\": " + std::to_string(c.coreLevel) + "}");
    // Also empties the value store, so an NBLogLevel from an earlier case cannot reach the last
    // one, which needs it absent.
    ResetNimbo(res_.root());
    WriteTestSettings(c.moduleLogs);
    // Tests for presence, not for the number: a remote level of 0 is registered too.
    if (c.remoteLevel) Nimbo::NBRemoteConfig::AddDefaultValue("NBLogLevel", *c.remoteLevel);
    auto* go = NewInactive();
    auto* m = AddManager(go);
    m->initializeOnStart = false;
    go->SetActive(true);
    driver_.log().Clear();

    m->Log("probe");
    m->LogError("bad");
    m->LogWarning("careful");
    m->LogCritical("always");
    // The green comes from LogColor in the test settings (r 0, g 1, b 0), while the error line is
    // expected in red instead.
    EXPECT_EQ(driver_.log().Contains("<color=#00FF00>[NB Manager] probe</color>"), c.shown);
    EXPECT_EQ(driver_.log().Contains("<color=#FF0000>[NB Manager] bad</color>"), c.shown);
    EXPECT_EQ(driver_.log().Contains("[NB Manager] careful"), c.shown);
    EXPECT_TRUE(driver_.log().Contains("[NB Manager] always"));
    engine::DestroyImmediate(go);
  }
}

TEST_F(ModuleTreeTest, LinesNamingTheInitialisationEventsAreNotLogged) {
  auto* go = NewInactive();
  auto* m = AddManager(go);
  go->SetActive(true);
  driver_.log().Clear();
  m->Log("InitialisationStart sent");
  // The event name is looked for in the extra argument too, not only in the first.
  m->Log("Step", "InitialisationComplete");
  m->Log("kept", 3);
  EXPECT_FALSE(driver_.log().Contains("Initialisation"));
  EXPECT_TRUE(driver_.log().Contains("[NB Manager] kept"));
}

}  // namespace
}  // namespace nimbo_test

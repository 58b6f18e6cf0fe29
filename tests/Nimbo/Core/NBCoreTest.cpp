// The service layer's root in a running game: the core starts on its own start step,
// counts sessions per data folder, keeps connection days, and survives scene loads.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Device/Application.h"
#include "Engine/Storage/SettingsStore.h"
#include "Engine/UI/EventSystem.h"
#include "Nimbo/Core/NBCore.h"
#include "Nimbo/Core/NimboRoot.h"
#include "Nimbo/Core/NimboSDK.h"
#include "Nimbo/LoopbackServer.h"
#include "Nimbo/NimboTestSupport.h"
#include "Nimbo/Tools/Utils/NBAPIHelpers.h"
#include "Nimbo/RemoteConfig/NBRemoteConfigManager.h"
#include "tests/Support/TempFolder.h"

namespace nimbo_test {
namespace {

using Nimbo::NimboSDK;

// The fixture holds the data folder and the server but no driver: each test makes its own, so it
// can set the clock and saved dates before the core starts, or open the same folder several times.
class NBCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetNimbo(ShippedResources());
    // Tests that call ResetNimbo again in a loop also set this address again afterwards; keep the
    // two calls together so that the fetch goes to the local server.
    Nimbo::NBAPIHelpers::SetApiUrl(server_.Url(""));
  }

  // Every module of the tree finished (the remote-config fetch goes to the server below).
  static bool Initialized(engine::HeadlessDriver& driver) {
    return StepUntil(driver, [] { return NimboSDK::IsInitialized(); });
  }

  test_support::TempFolder folder_;
  // The publisher's API server with no configuration for the game.
  LoopbackServer server_{[](const httplib::Request&, httplib::Response& res) {
    res.set_content("[]", "application/json");
  }};
};

TEST_F(NBCoreTest, EachStartOnTheSameDataFolderIsTheNextSession) {
  for (int session = 1; session <= 2; ++session) {
    SCOPED_TRACE(session);
    ResetNimbo(ShippedResources());  // a new process: nothing registered yet
    Nimbo::NBAPIHelpers::SetApiUrl(server_.Url(""));
    // A new driver on the shared folder_ in each turn: the saved data is what carries the session
    // count from 1 to 2.
    engine::HeadlessDriver driver(folder_.path());
    Nimbo::NimboRoot::Create();
    driver.Step(2);

    EXPECT_TRUE(driver.log().Contains("[NB SDK] Session #: " + std::to_string(session)));
    EXPECT_TRUE(driver.log().Contains("[NB SDK] Version : "));
    // The first-connection date is saved, and logged, in session 1 only; session 2 must find it
    // there.
    EXPECT_EQ(driver.log().Contains("[NB SDK] Save Date First Connection : "), session == 1);
    EXPECT_EQ(NimboSDK::CurrentSessionNumber(), session);
    EXPECT_EQ(NimboSDK::IsFirstConnection(), session == 1);
    EXPECT_EQ(NimboSDK::DaysSinceFirstCo(), 0);
    EXPECT_TRUE(Initialized(driver));  // the core and the remote-config tree
    EXPECT_TRUE(driver.log().Contains("[NB RemoteConfig] ...initialization succeeded after"));
    EXPECT_NE(engine::EventSystem::current(), nullptr) << "the core keeps one UI event system";
    driver.engine().Quit();
  }
}

// A fixed engine clock (as a replayed run has): the dates saved and logged are its own.
TEST_F(NBCoreTest, FirstConnectionDateIsTheEngineClocks) {
  std::time_t start = 0;
  ASSERT_TRUE(Nimbo::NBCore::ParseInvariantDate("03/01/2026 09:00:00", start));
  engine::HeadlessDriver driver(folder_.path());
  // The clock is set before Create, because the core reads the date when it starts during the
  // steps below.
  driver.engine().application().SetClockStart(start);
  Nimbo::NimboRoot::Create();
  driver.Step(2);
  ASSERT_TRUE(NimboSDK::IsFirstConnection());
  auto& store = driver.engine().settings();
  EXPECT_EQ(store.GetString("dateFirstCo"), "03/01/2026 09:00:00");
  EXPECT_EQ(store.GetString("dateLastCo"), "03/01/2026 09:00:00");
  EXPECT_TRUE(driver.log().Contains("[NB SDK] Save Date First Connection : 03/01/2026 09:00:00"));
}

TEST_F(NBCoreTest, DaysCountWholeDaysSinceTheSavedDates) {
  engine::HeadlessDriver driver(folder_.path());
  std::time_t now = 0;
  ASSERT_TRUE(Nimbo::NBCore::ParseInvariantDate("06/15/2026 12:00:00", now));
  driver.engine().application().SetClockStart(now);
  auto& store = driver.engine().settings();
  // Ten minutes more than three days must count as 3, and ten minutes less than one day as 0, so
  // the counts are cut down to whole days and not rounded.
  store.SetString("dateFirstCo", Nimbo::NBCore::FormatInvariantDate(now - 3 * 86400 - 600));
  store.SetString("dateLastCo", Nimbo::NBCore::FormatInvariantDate(now - 86400 + 600));
  Nimbo::NimboRoot::Create();
  driver.Step(2);
  EXPECT_FALSE(NimboSDK::IsFirstConnection());
  EXPECT_EQ(NimboSDK::DaysSinceFirstCo(), 3);
  EXPECT_EQ(NimboSDK::DaysSinceLastCo(), 0);
  // The start leaves the first date as it was and moves the last date to the current clock, though
  // DaysSinceLastCo still counts from the old one.
  EXPECT_EQ(store.GetString("dateFirstCo"), Nimbo::NBCore::FormatInvariantDate(now - 3 * 86400 - 600));
  EXPECT_EQ(store.GetString("dateLastCo"), "06/15/2026 12:00:00");
}

// A bad saved date costs a warning and a count of 0, while initialization still runs to its end.
TEST_F(NBCoreTest, UnreadableSavedDateDoesNotFailTheCore) {
  engine::HeadlessDriver driver(folder_.path());
  driver.engine().settings().SetString("dateFirstCo", "31.12.2023 garbage");
  Nimbo::NimboRoot::Create();
  EXPECT_TRUE(Initialized(driver));
  EXPECT_EQ(NimboSDK::DaysSinceFirstCo(), 0);
  EXPECT_TRUE(driver.log().Contains("Saved date dateFirstCo is not readable"));
}

// Paris changes its clocks on 29 March and 25 October 2026: a day there is 23 or 25 hours.
TEST_F(NBCoreTest, DaysCountCalendarDaysAcrossClockChanges) {
  struct Case {
    const char* first;
    const char* now;
    int days;
  };
  // Dividing seconds by 86400 would fail here: the 47 hours in March would give 1 where 2 is due,
  // and the 48.5 hours in October would give 2 where 1 is due. A day is complete when the local
  // clock reaches the same time again.
  const Case cases[] = {
      {"03/28/2026 12:00:00", "03/30/2026 12:00:00", 2},  // 47 hours
      {"03/28/2026 12:00:00", "03/30/2026 11:59:59", 1},
      {"10/24/2026 12:00:00", "10/26/2026 11:30:00", 1},  // 48.5 hours
      {"10/24/2026 12:00:00", "10/26/2026 12:00:00", 2},
  };
  // Set before any text is parsed, since the same zone has to govern both the parsing of c.now and
  // the core's reading of the saved dates.
  const ScopedTimeZone paris("Europe/Paris");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " -> " + c.now);
    ResetNimbo(ShippedResources());
    Nimbo::NBAPIHelpers::SetApiUrl(server_.Url(""));
    // Each case gets a folder of its own instead of folder_, so dates saved by one case cannot
    // reach the next.
    test_support::TempFolder folder;
    engine::HeadlessDriver driver(folder.path());
    std::time_t now = 0;
    ASSERT_TRUE(Nimbo::NBCore::ParseInvariantDate(c.now, now));
    driver.engine().application().SetClockStart(now);
    driver.engine().settings().SetString("dateFirstCo", c.first);
    // Both dates start from the same text, so both counts below must agree.
    driver.engine().settings().SetString("dateLastCo", c.first);
    Nimbo::NimboRoot::Create();
    driver.Step(2);
    EXPECT_EQ(NimboSDK::DaysSinceFirstCo(), c.days);
    EXPECT_EQ(NimboSDK::DaysSinceLastCo(), c.days);
    driver.engine().Quit();
  }
}

// Left unreadable, the date would warn in every session and hold the count at 0.
TEST_F(NBCoreTest, UnreadableFirstConnectionDateIsReplacedOnceWithToday) {
  std::time_t day1 = 0;
  ASSERT_TRUE(Nimbo::NBCore::ParseInvariantDate("06/15/2026 12:00:00", day1));
  // The sessions start exactly one day apart, so the expected day count equals the session index.
  const std::time_t starts[] = {day1, day1 + 86400, day1 + 2 * 86400};
  for (int session = 0; session < 3; ++session) {
    SCOPED_TRACE(session);
    ResetNimbo(ShippedResources());
    Nimbo::NBAPIHelpers::SetApiUrl(server_.Url(""));
    engine::HeadlessDriver driver(folder_.path());
    driver.engine().application().SetClockStart(starts[session]);
    // Only the first session plants the bad text; the later ones must read what that session saved
    // in its place.
    if (session == 0) driver.engine().settings().SetString("dateFirstCo", "31.12.2023 garbage");
    Nimbo::NimboRoot::Create();
    driver.Step(2);
    EXPECT_EQ(driver.log().Contains("Saved date dateFirstCo is not readable"), session == 0);
    EXPECT_EQ(driver.engine().settings().GetString("dateFirstCo"), "06/15/2026 12:00:00");
    // Counts of 0, 1 and 2 show that the replacement stays at the first day; a date replaced at
    // every start would hold the count at 0.
    EXPECT_EQ(NimboSDK::DaysSinceFirstCo(), session);
    // Not even session 0 is a first connection: a date had been saved before, although it could
    // not be read.
    EXPECT_FALSE(NimboSDK::IsFirstConnection());
    driver.engine().Quit();
  }
}

TEST_F(NBCoreTest, RootObjectSurvivesSceneLoads) {
  engine::HeadlessDriver driver(folder_.path());
  engine::SceneManager::RegisterScene(0, "Boot", [] { Nimbo::NimboRoot::Create(); });
  // This scene does not create the root, so a "Nimbo" object found after the second load must be
  // the one from scene 0.
  engine::SceneManager::RegisterScene(1, "Level1", [] { engine::GameObject::Create("LevelStuff"); });
  ASSERT_TRUE(driver.LoadScene(0));
  driver.Step(2);
  Nimbo::NBCore* core = Nimbo::NBCore::InstanceOrNull();
  ASSERT_NE(core, nullptr);
  // The reference turns false once its object is destroyed, which a raw pointer could not show; it
  // proves that the same core lived through the load.
  engine::Ref<Nimbo::NBCore> ref(core);

  ASSERT_TRUE(driver.LoadScene(1));
  EXPECT_TRUE(Initialized(driver));
  EXPECT_TRUE(ref);
  EXPECT_NE(engine::GameObject::Find("Nimbo"), nullptr);
  EXPECT_NE(engine::GameObject::Find("LevelStuff"), nullptr);
  // Still 1: the scene load did not make the core start a second session.
  EXPECT_EQ(NimboSDK::CurrentSessionNumber(), 1);
  const auto report = core->ModuleLoadReport();
  EXPECT_EQ(report.at("nb_core"), "1.0.0:True");
  EXPECT_EQ(report.at("nb_remote_config"), "1.0.0:True");
}

}  // namespace
}  // namespace nimbo_test

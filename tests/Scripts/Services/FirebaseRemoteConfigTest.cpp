// The experiment flags as the game gets them: the holder's start-up chain against the local
// publisher API server's remote-configuration route, with the values a fixture file serves.
// Whatever goes wrong on the way, every flag stays false.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Content/Scenes/GameScenes.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Device/Application.h"
#include "Nimbo/RemoteConfig/BWRemoteConfig/NBBWRemoteConfig.h"
#include "Nimbo/RemoteConfig/NBRemoteConfigManager.h"
#include "Nimbo/Tools/Utils/NBAPIHelpers.h"
#include "Platform/RemoteConfigService/RemoteConfigApp.h"
#include "Platform/RemoteConfigService/RemoteConfigService.h"
#include "Scripts/Services/FirebaseRemoteConfig.h"
#include "tests/Support/RefusingPort.h"
#include "tests/Support/TempFolder.h"
// Defined once in this suite, by the boot test's translation unit.
#include "Nimbo/RemoteConfig/BWRemoteConfig/ApiServerHandle.h"

namespace {

constexpr const char* kFlagsRoute = "GET /v1/remoteconfig/com.cuberun.game -> 200";

// Polls the condition before each frame and once more after the last, so one met in the final
// frame still counts; false means it did not hold in time. The HTTP wait gives real network
// replies a chance to arrive between simulated frames.
bool StepUntil(engine::HeadlessDriver& driver, const std::function<bool()>& done, int frames = 600) {
  for (int i = 0; i < frames && !done(); ++i) {
    driver.engine().http().Wait(std::chrono::milliseconds(2));
    driver.Step();
  }
  return done();
}

// The keys whose flags read true.
std::set<std::string> TrueFlags() {
  std::set<std::string> on;
  // Goes over the holder's own key table and reads each flag through the static accessor, so a
  // flag set by mistake shows up too, under its served key.
  for (const auto& flag : FirebaseRemoteConfig::FlagKeys()) {
    if (FirebaseRemoteConfig::Flag(flag.field)) on.insert(flag.key);
  }
  return on;
}

class FirebaseRemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Serve writes into this subfolder, and an ofstream does not create missing directories.
    std::filesystem::create_directories(fixtures_.path() / "firebase");
    nimbo_test::ApiServerOptions options;
    options.fixtures = fixtures_.path();
    options.apiKey = "flags-test-key";
    options.secret = "flags-test-secret";
    server_ = std::make_unique<nimbo_test::ApiServerHandle>(options);
  }

  // What the server answers for the game's application id (nullopt: no file, a 404).
  void Serve(const std::optional<std::string>& text) {
    const auto file = fixtures_.path() / "firebase" / "com.cuberun.game.json";
    // Dropping the old file first is what makes nullopt mean no configuration, even after a case
    // that served one; removing a file that does not exist is no error.
    std::filesystem::remove(file);
    if (text) std::ofstream(file) << *text;
  }

  // The holder as the boot scene makes it, on a fresh application pointed at `url`.
  static FirebaseRemoteConfig* StartHolder(const std::string& url) {
    // The address is set before the component is added, so the start-up chain finds it whenever it
    // reads it.
    platform::RemoteConfigApp::Settings().serverUrl = url;
    return engine::GameObject::Create("FirebaseRemoteConfig")->AddComponent<FirebaseRemoteConfig>();
  }

  // Until the chain has ended one way or the other, then a few frames more.
  static bool RunChain(engine::HeadlessDriver& driver) {
    // The chain can end in three ways: success logs the flags, with isMoreFinalPlatformVersion
    // last; a bad fetch leaves the status at Failure; missing dependencies stop it before a fetch,
    // so only the log tells. Running out of frames gives false.
    const bool ended = StepUntil(driver, [&] {
      const auto status = platform::RemoteConfigService::DefaultInstance().Info().lastFetchStatus;
      return driver.log().Contains("isMoreFinalPlatformVersion") ||
             status == platform::LastFetchStatus::Failure || driver.log().Contains("not safe to use");
    });
    driver.Step(5);
    return ended;
  }

  void TearDown() override {
    // The boot test pointed the service layer here and let it run.
    Nimbo::NBAPIHelpers::ClearApiUrl();
    // These are static and outlive the engine of a test, so values left here could be seen by the
    // next test in the process.
    Nimbo::NBRemoteConfigManager::ValuesDictionary().clear();
    Nimbo::NBBWRemoteConfig::ResetProcessState();
  }

  int FlagFetchesServed() const {
    int n = 0;
    for (const auto& line : server_->Lines()) n += line == kFlagsRoute;
    return n;
  }

  // Declared before the server, so it is destroyed after it: the server is gone before the folder
  // it reads from.
  test_support::TempFolder fixtures_;
  std::unique_ptr<nimbo_test::ApiServerHandle> server_;
};

// Each case compares the whole set of true flags, so a flag that is on without being served fails
// as much as one that is missing.
TEST_F(FirebaseRemoteConfigTest, FlagsAreTheServedKeysAndAnythingThatGoesWrongLeavesThemFalse) {
  enum class Way { Online, Offline, Refused, DependenciesMissing };
  struct Case {
    const char* what;
    std::optional<std::string> served;
    Way way;
    std::set<std::string> expected;
  };
  // The failing routes reuse this good answer, so an empty result there comes from the route and
  // not from the content.
  const std::string moreJump = R"({"entries":{"MoreCubeJumpField":"true"}})";
  // Values come both as the string "true" and as a bare JSON true, and both must switch a flag on.
  const Case cases[] = {
      {"only the larger jump field", moreJump, Way::Online, {"MoreCubeJumpField"}},
      {"both jump fields", R"({"entries":{"MoreCubeJumpField":"true","LessCubeJumpField":true}})",
       Way::Online, {"MoreCubeJumpField", "LessCubeJumpField"}},
      {"the final platform key keeps its is", R"({"entries":{"isMoreFinalPlatformVersion":"true"}})",
       Way::Online, {"isMoreFinalPlatformVersion"}},
      {"the final platform key without is", R"({"entries":{"MoreFinalPlatformVersion":"true"}})",
       Way::Online, {}},
      {"keys are case-sensitive", R"({"entries":{"morecubejumpfield":"true","BOXFINALVERSION":"true"}})",
       Way::Online, {}},
      {"every key off", R"({"entries":{"MoreCubeJumpField":"false","BoxFinalVersion":"0"}})", Way::Online, {}},
      {"no network", moreJump, Way::Offline, {}},
      {"refused connection", moreJump, Way::Refused, {}},
      {"answer that is not JSON", "MoreCubeJumpField=true", Way::Online, {}},
      {"answer of another shape", R"({"MoreCubeJumpField":"true"})", Way::Online, {}},
      {"no configuration for the game", std::nullopt, Way::Online, {}},
      {"client dependencies missing", moreJump, Way::DependenciesMissing, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Serve(c.served);
    engine::HeadlessDriver driver;
    const test_support::RefusingPort refusing;
    const std::string url = c.way == Way::Refused ? refusing.Url() : server_->Url();
    // Reachability and dependency status are set before the holder exists, because its chain may
    // read them as soon as it starts.
    if (c.way == Way::Offline) {
      driver.engine().application().SetInternetReachability(engine::NetworkReachability::NotReachable);
    }
    if (c.way == Way::DependenciesMissing) {
      platform::RemoteConfigApp::Settings().dependencyStatus = platform::DependencyStatus::UnavailableMissing;
    }

    FirebaseRemoteConfig* holder = StartHolder(url);
    EXPECT_TRUE(RunChain(driver));

    EXPECT_EQ(TrueFlags(), c.expected);
    // True only when a usable answer arrived, which is not the same as a flag being on: with every
    // key off, expected is empty but the loaded line must appear, while the answer of another
    // shape has no "entries" and must not log it.
    const bool served = c.way == Way::Online && c.served && c.served->find("entries") != std::string::npos;
    EXPECT_EQ(driver.log().Contains("Remote data loaded and ready (last fetch time "), served);
    // Offline and refused connections still get an app; only missing dependencies stop the chain
    // before one is made.
    EXPECT_EQ(holder->app != nullptr, c.way != Way::DependenciesMissing);
    if (c.way == Way::DependenciesMissing) {
      EXPECT_TRUE(driver.log().Contains("UnavailableMissing"));
      EXPECT_FALSE(driver.log().Contains("Fetching data..."));
    } else {
      EXPECT_TRUE(driver.log().Contains("Fetching data..."));
    }
  }
}

TEST_F(FirebaseRemoteConfigTest, TheStoredFlagsAreLoggedInTheGamesOwnLines) {
  Serve(R"({"entries":{"MoreCubeJumpField":"true","BoxFinalVersion":"true","isMoreFinalPlatformVersion":"true"}})");
  engine::HeadlessDriver driver;
  StartHolder(server_->Url());
  ASSERT_TRUE(RunChain(driver));
  // The eight keys from the easy upgrade to the surprise cube, then the final platform's
  // key glued to its value; the first two are stored but not logged.
  const std::string expected[] = {
      "Fetching data...",
      "EasyUpgradeCubeVersion False",  "HardUpgradeCubeVersion False", "MoreCubeJumpField True",
      "LessCubeJumpField False",       "FastGunOpenVersion False",     "SlowGunOpenVersion False",
      "MoreBombRewardVersion False",   "SurpriseCubeFinalVersion False",
      "isMoreFinalPlatformVersionTrue",
  };
  // Keeps just the log texts that equal an expected line, in log order, so the comparison below
  // catches a missing line, a repeated one and a wrong order at once.
  std::vector<std::string> seen;
  for (const auto& text : driver.log().Texts()) {
    for (const auto& line : expected) {
      if (text == line) seen.push_back(text);
    }
  }
  EXPECT_EQ(seen, std::vector<std::string>(std::begin(expected), std::end(expected)));
  // The trailing space matches a logged "BoxFinalVersion True" or "BoxFinalVersion False"; the
  // flag itself must still be stored.
  EXPECT_FALSE(driver.log().Contains("BoxFinalVersion "));
  EXPECT_TRUE(FirebaseRemoteConfig::Flag(&FirebaseRemoteConfig::isBoxFinalVersion));
}

TEST_F(FirebaseRemoteConfigTest, AFlagReadBeforeActivationReadsFalse) {
  Serve(R"({"entries":{"MoreCubeJumpField":"true"}})");
  engine::HeadlessDriver driver;
  EXPECT_FALSE(FirebaseRemoteConfig::Flag(&FirebaseRemoteConfig::isMoreCubeJumpField))
      << "no holder at all, as in a level started without the boot scene";

  StartHolder(server_->Url());
  // Stops once the log announces the fetch, so the next read falls between the request and
  // activation.
  ASSERT_TRUE(StepUntil(driver, [&] { return driver.log().Contains("Fetching data..."); }));
  EXPECT_FALSE(FirebaseRemoteConfig::Flag(&FirebaseRemoteConfig::isMoreCubeJumpField)) << "while fetching";
  ASSERT_TRUE(RunChain(driver));
  EXPECT_TRUE(FirebaseRemoteConfig::Flag(&FirebaseRemoteConfig::isMoreCubeJumpField));
}

TEST_F(FirebaseRemoteConfigTest, TheBootSceneMakesOneHolderThatOutlivesSceneLoadsAndFetchesOnce) {
  Serve(R"({"entries":{"LessCubeJumpField":"true"}})");
  // The boot scene also runs the service layer, so it gets the local server too; TearDown clears
  // the address.
  Nimbo::NBAPIHelpers::SetApiUrl(server_->Url());
  engine::HeadlessDriver driver;
  RegisterGameScenes();
  ASSERT_TRUE(driver.LoadScene(GameScenes::kBootScene));
  FirebaseRemoteConfig* holder = FirebaseRemoteConfig::Instance();
  ASSERT_NE(holder, nullptr);

  // The flag and the level load can finish in either order, so wait for both before checking that
  // the holder survived.
  ASSERT_TRUE(StepUntil(driver, [] {
    return FirebaseRemoteConfig::Flag(&FirebaseRemoteConfig::isLessCubeJumpField) &&
           engine::SceneManager::GetActiveSceneBuildIndex() == GameScenes::kFirstLevelScene;
  }));
  EXPECT_EQ(FirebaseRemoteConfig::Instance(), holder) << "kept across the level load";

  // A second boot in the same run, or a second holder made by hand, keeps the first holder
  // and its flags.
  engine::SceneManager::LoadScene(GameScenes::kBootScene);
  driver.Step(2);
  engine::GameObject::Create("AnotherHolder")->AddComponent<FirebaseRemoteConfig>();
  driver.Step(30);
  EXPECT_EQ(FirebaseRemoteConfig::Instance(), holder);
  EXPECT_EQ(engine::Engine::Current().FindObjectsOfType<FirebaseRemoteConfig>().size(), 1u);
  EXPECT_TRUE(FirebaseRemoteConfig::Flag(&FirebaseRemoteConfig::isLessCubeJumpField));
  // The server logs a request after answering it: wait for the line, then for no second.
  ASSERT_TRUE(StepUntil(driver, [&] { return FlagFetchesServed() >= 1; }));
  // At least one was enough to go on; these frames leave room for a late second request to reach
  // the log and break the exact count.
  driver.Step(30);
  EXPECT_EQ(FlagFetchesServed(), 1) << "one fetch per application start";
}

}  // namespace

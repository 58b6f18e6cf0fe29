// The game's boot path with its service layer: the boot scene creates the service root,
// the core starts on its own, the remote configuration is fetched from the local publisher
// API server, the level scene loads, and the next start on the same data folder is the
// device's second session.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Content/Scenes/GameScenes.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Net/HttpClient.h"
#include "Nimbo/Core/NBCore.h"
#include "Nimbo/Core/NimboSDK.h"
#include "Nimbo/Core/Settings/NBMainSettings.h"
#include "Nimbo/Core/Settings/NBResources.h"
#include "Nimbo/RemoteConfig/BWRemoteConfig/NBBWRemoteConfig.h"
#include "Nimbo/RemoteConfig/NBRemoteConfig.h"
#include "Nimbo/RemoteConfig/NBRemoteConfigManager.h"
#include "Nimbo/Tools/Utils/NBAPIHelpers.h"
#include "tests/Support/TempFolder.h"

// The server as the service-layer suite runs it: the cuberun-api-server executable when it
// has been built, otherwise its code on a thread of this process.
#include "Nimbo/RemoteConfig/BWRemoteConfig/ApiServerHandle.cpp"     // NOLINT: on purpose
#include "Nimbo/RemoteConfig/BWRemoteConfig/ApiServerInProcess.cpp"  // NOLINT: on purpose

namespace {

// What a new process starts from: nothing registered, nothing fetched yet.
void NewProcess(const std::string& apiUrl) {
  Nimbo::NBRemoteConfigManager::ValuesDictionary().clear();
  Nimbo::NBBWRemoteConfig::ResetProcessState();
  Nimbo::NBMainSettings::Unload();
  Nimbo::NBAPIHelpers::ReloadSecret();
  Nimbo::NBAPIHelpers::SetApiUrl(apiUrl);
}

// Frames (with the HTTP client polled in between) until `done`; false after `frames`.
template <class Done>
bool StepUntil(engine::HeadlessDriver& driver, Done done, int frames = 900) {
  for (int i = 0; i < frames && !done(); ++i) {
    driver.engine().http().Wait(std::chrono::milliseconds(2));
    driver.Step();
  }
  return done();
}

class ServiceLayerBootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Where RegisterGameScenes points the service layer: the shipped settings assets.
    Nimbo::NBResources::SetResourceRoot(std::string(CUBERUN_CONTENT_DIR) + "/Resources");
    Nimbo::NBMainSettings::Unload();
    const auto main = Nimbo::NBMainSettings::settings();
    ASSERT_NE(main, nullptr) << "the shipped NBMainSettings asset";
    nimbo_test::ApiServerOptions options;
    options.fixtures = std::filesystem::path(CUBERUN_CONTENT_DIR).parent_path() / "tests" /
                       "fixtures" / "apiserver";
    const char* env = std::getenv(Nimbo::NBAPIHelpers::SECRET_ENV);
    options.secret = env && *env ? std::string(env) : main->ApiSecret;
    options.apiKey = main->ApiKey;
    server_ = std::make_unique<nimbo_test::ApiServerHandle>(options);
  }
  void TearDown() override {
    Nimbo::NBAPIHelpers::ClearApiUrl();
    Nimbo::NBRemoteConfigManager::ValuesDictionary().clear();
    Nimbo::NBBWRemoteConfig::ResetProcessState();
  }

  test_support::TempFolder folder_;
  std::unique_ptr<nimbo_test::ApiServerHandle> server_;
};

TEST_F(ServiceLayerBootTest, BootFetchesTheRemoteConfigAndTheNextStartIsSessionTwo) {
  for (int session = 1; session <= 2; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    NewProcess(server_->Url());
    engine::HeadlessDriver driver(folder_.path());
    RegisterGameScenes();
    ASSERT_TRUE(driver.LoadScene(GameScenes::kBootScene));

    ASSERT_TRUE(StepUntil(driver, [&] {
      return driver.log().Contains("[NB BW RemoteConfig] Fetch OK") &&
             engine::SceneManager::GetActiveSceneBuildIndex() == GameScenes::kFirstLevelScene;
    })) << "fetch and first level";
    ASSERT_TRUE(StepUntil(driver, [] { return Nimbo::NimboSDK::IsInitialized(); }));

    EXPECT_TRUE(driver.log().Contains("[NB SDK] Session #: " + std::to_string(session)));
    EXPECT_EQ(Nimbo::NimboSDK::CurrentSessionNumber(), session);
    EXPECT_EQ(Nimbo::NimboSDK::IsFirstConnection(), session == 1);
    EXPECT_FALSE(driver.log().Contains("Fetch KO"));
    EXPECT_FALSE(driver.log().Contains("Settings is null !"));
    // The fixture's CONFIG sets the core's log level remotely: the value reached the store.
    EXPECT_EQ(Nimbo::NBRemoteConfig::GetIntValue("NBLogLevel"), 1);
    // The first session joins the offered test; the second keeps it.
    ASSERT_TRUE(Nimbo::NBRemoteConfig::CurrentABTest().has_value());
    EXPECT_EQ(Nimbo::NBRemoteConfig::CurrentABTest()->Name, "appopen_first_session");
    EXPECT_EQ(driver.log().Contains(
                  "Attribution changed with new A/B Test : appopen_first_session"),
              session == 1);
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "remoteConfig.json"));

    // The server logs a request once it has answered it, so its line may come a little
    // after the game has the response.
    const auto served = [this] {
      int n = 0;
      for (const auto& line : server_->Lines()) n += line == "GET /v1/abtests/com.cuberun.game -> 200";
      return n;
    };
    EXPECT_TRUE(StepUntil(driver, [&] { return served() >= session; }));
    EXPECT_EQ(served(), session) << "one signed fetch per start";
    driver.engine().Quit();
  }
}

}  // namespace

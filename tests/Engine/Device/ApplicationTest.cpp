#include "Engine/Device/Application.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Time.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Storage/FileUtil.h"
#include "tests/Support/TempFolder.h"

namespace engine {
namespace {

using test_support::TempFolder;

bool IsHexId(const std::string& id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(ApplicationTest, StartsWithTheDefaultsOfAnAndroidBuild) {
  TempFolder dir;
  const Application app(dir.path());
  EXPECT_EQ(app.identifier(), "com.cuberun.game");
  EXPECT_EQ(app.version(), "1.0.0");
  EXPECT_EQ(app.platform(), RuntimePlatform::Android);
  EXPECT_FALSE(app.isEditor());
  EXPECT_EQ(app.targetFrameRate(), -1);
  EXPECT_EQ(app.vSyncCount(), 0);
  EXPECT_EQ(app.qualityLevel(), 2);
  EXPECT_EQ(app.internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_FALSE(app.quitRequested());
  EXPECT_GT(app.systemMemorySize(), 0);
  EXPECT_FALSE(app.deviceModel().empty());
  EXPECT_FALSE(app.operatingSystem().empty());
}

TEST(ApplicationTest, OpenedUrlsAreHandedOverOnceAndQuitIsRecorded) {
  TempFolder dir;
  Application app(dir.path());
  app.OpenURL("market://details?id=com.cuberun.game");
  app.OpenURL("https://example.com/privacy");
  EXPECT_EQ(app.TakeOpenedUrls(), (std::vector<std::string>{"market://details?id=com.cuberun.game",
                                                            "https://example.com/privacy"}));
  EXPECT_TRUE(app.TakeOpenedUrls().empty());
  app.Quit();
  EXPECT_TRUE(app.quitRequested());
}

TEST(ApplicationTest, DeviceIdIsStablePerDataFolder) {
  TempFolder first, second;
  const std::string id = Application(first.path()).deviceUniqueIdentifier();
  EXPECT_TRUE(IsHexId(id)) << id;
  EXPECT_EQ(FileUtil::ReadText(first / "device_id"), id);
  EXPECT_EQ(Application(first.path()).deviceUniqueIdentifier(), id);
  EXPECT_NE(Application(second.path()).deviceUniqueIdentifier(), id);

  // A damaged file is replaced with a new, valid id that then stays.
  for (const char* damaged : {"", "not-an-id", "ABCDEF0123456789ABCDEF0123456789"}) {
    ASSERT_TRUE(FileUtil::WriteTextAtomic(second / "device_id", damaged));
    const std::string fresh = Application(second.path()).deviceUniqueIdentifier();
    EXPECT_TRUE(IsHexId(fresh)) << damaged;
    EXPECT_EQ(Application(second.path()).deviceUniqueIdentifier(), fresh);
  }
}

TEST(ApplicationTest, ReadsHostFactsFromTheirFiles) {
  TempFolder dir;
  {
    std::ofstream(dir / "meminfo") << "MemTotal:       16314912 kB\nMemFree:  1000 kB\n";
    std::ofstream(dir / "product_name") << "  ThinkPad X1 \n";
    std::ofstream(dir / "blank") << "\n";
  }
  EXPECT_EQ(Application::ReadSystemMemoryMb(dir / "meminfo"), 15932);
  EXPECT_EQ(Application::ReadSystemMemoryMb(dir / "missing"), 0);
  EXPECT_EQ(Application::ReadDeviceModel(dir / "product_name"), "ThinkPad X1");
  EXPECT_EQ(Application::ReadDeviceModel(dir / "blank"), "Desktop");
  EXPECT_EQ(Application::ReadDeviceModel(dir / "missing"), "Desktop");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Dates the game records come from this clock: the machine's until a start is set, then
// that start moved on by the engine's frame times, whole seconds only.
TEST(ApplicationTest, NowFollowsTheSystemClockUntilAClockStartIsSet) {
  HeadlessDriver driver;
  Application& app = driver.engine().application();
  const std::time_t before = std::time(nullptr);
  const std::time_t now = app.Now();
  EXPECT_LE(before, now);
  EXPECT_LE(now, std::time(nullptr));

  constexpr std::time_t kStart = 1'800'000'000;
  app.SetClockStart(kStart);
  EXPECT_EQ(app.Now(), kStart);
  struct Case {
    int frames;
    float dt;
    std::time_t expected;  // seconds after kStart once the frames ran (cumulative)
  };
  const Case cases[] = {
      {59, 1.f / 60.f, 0},  // just under a second
      {1, 1.f / 60.f, 1},   // 60 frames of 1/60 s make one
      {3, 0.25f, 1},        // 1.75 s
      {1, 0.25f, 2},
      {1, 0.9f, 2},         // 2.9 s: no rounding up
      {10, 0.01f, 3},
  };
  for (const Case& c : cases) {
    driver.Step(c.frames, c.dt);
    EXPECT_EQ(app.Now() - kStart, c.expected) << "after " << Time::realtimeAsDouble() << " s";
  }
  // A later start replaces the first one; the seconds already run still count.
  app.SetClockStart(kStart + 1000);
  EXPECT_EQ(app.Now(), kStart + 1003);
}

// The reachability switch is the game's offline switch: requests fail as they would on a
// device without network, and work again once it is back.
TEST(ApplicationTest, NoReachabilityTakesTheEnginesHttpOfflineUntilItIsBack) {
  HeadlessDriver driver;
  Application& app = driver.engine().application();
  HttpClient& http = driver.engine().http();
  const NetworkReachability steps[] = {NetworkReachability::NotReachable,
                                       NetworkReachability::ReachableViaCarrier,
                                       NetworkReachability::NotReachable,
                                       NetworkReachability::ReachableViaLocalAreaNetwork};
  for (NetworkReachability r : steps) {
    const bool offline = r == NetworkReachability::NotReachable;
    SCOPED_TRACE(offline ? "offline" : "online");
    app.SetInternetReachability(r);
    driver.Step();
    EXPECT_EQ(http.offline(), offline);
  }
  app.SetInternetReachability(NetworkReachability::NotReachable);
  driver.Step();
  std::string error;
  HttpRequest request;
  request.url = "http://127.0.0.1:9/";
  http.Send(request, [&](const HttpResponse& answer) { error = answer.error; });
  driver.Step();
  EXPECT_EQ(error, "offline");
}

}  // namespace
}  // namespace engine

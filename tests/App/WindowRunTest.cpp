// The window front-end under a virtual X server: it opens, draws the boot and level
// scenes and saves the requested frame as a PNG that shows something.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/App/AppTestSupport.h"
#include "tests/App/VirtualDisplay.h"

namespace cuberun {
namespace {

using testing::RunCuberun;
using testing::TempFolder;
using testing::VirtualDisplay;

constexpr const char* kPhoneScreen = "1080x1920x24";

// The command prefix that runs the window front-end on `display`.
std::string On(const VirtualDisplay& display) { return "SDL_AUDIODRIVER=dummy DISPLAY=" + display.name(); }

TEST(WindowRunTest, ScreenshotUnderXvfbShowsMoreThanOneColour) {
  if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  VirtualDisplay display(kPhoneScreen);
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  TempFolder scratch;
  const auto shot = scratch / "frame.png";
  const auto data = scratch / "data";
  // Frame 60 is past the boot scene's wait: the first level's screen UI is up.
  const testing::RunResult r = RunCuberun(
      {"--frames", "70", "--dt", "0.016666668", "--screenshot", shot.string(), "--screenshot-frame", "60",
       "--data-dir", data.string()},
      scratch.path(), On(display));
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(std::filesystem::exists(shot)) << r.err;
  EXPECT_NE(r.err.find("cuberun: window run ended after 70 frames"), std::string::npos) << r.err;

  int w = 0, h = 0, channels = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> pixels(stbi_load(shot.c_str(), &w, &h, &channels, 4),
                                                         stbi_image_free);
  ASSERT_TRUE(pixels);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, w);  // a phone held upright
  std::set<std::uint32_t> colours;
  for (int i = 0; i < w * h && colours.size() < 2; ++i) {
    const unsigned char* p = pixels.get() + static_cast<std::ptrdiff_t>(i) * 4;
    colours.insert(static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2]);
  }
  EXPECT_GE(colours.size(), 2u);

  // Closing by the frame limit saved the game like a normal quit.
  EXPECT_EQ(RunCuberun({"prefs", "get", "LEVELID", "--data-dir", data.string()}, scratch.path()).out,
            "LEVELID int 1\n");
}

TEST(WindowRunTest, ARunThatEndsBeforeTheScreenshotFrameFails) {
  if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  VirtualDisplay display(kPhoneScreen);
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  TempFolder scratch;
  const auto shot = scratch / "never.png";
  const testing::RunResult r = RunCuberun(
      {"--seconds", "0.2", "--dt", "0.02", "--screenshot", shot.string(), "--screenshot-frame", "500",
       "--data-dir", (scratch / "data").string()},
      scratch.path(), On(display));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no screenshot saved"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(shot));
}

// A tap on the offline boot scene's RETRY button, fed as pointer events, reaches the
// button through the engine's event system in both front-ends: it checks the network
// again (a second "No Internet"); a tap beside it does nothing.
TEST(WindowRunTest, ATapOnRetryReachesTheButtonInBothFrontEnds) {
  const bool haveXvfb = VirtualDisplay::Installed();
  struct Case {
    bool window;
    float x, y;  // viewport units, origin bottom left
    int checks;  // "No Internet" lines in the log
  };
  // The button: 400 x 140 reference units, 200 below the centre of a 1080 x 1920 canvas.
  const Case cases[] = {
      {false, 0.5f, 0.396f, 2},
      {false, 0.1f, 0.9f, 1},
      {true, 0.5f, 0.396f, 2},
      {true, 0.1f, 0.9f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.window ? "window" : "headless") + " tap at " + std::to_string(c.x) + " " +
                 std::to_string(c.y));
    if (c.window && !haveXvfb) continue;
    std::optional<VirtualDisplay> display;
    if (c.window) {
      display.emplace(kPhoneScreen);
      ASSERT_TRUE(display->ok()) << "Xvfb did not start";
    }
    TempFolder scratch;
    const auto script = scratch / "tap.txt";
    const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
    // The panel opens after 0.3 s and grows for 0.5 s: frame 60 (1 s of fixed frames) is
    // past both. The window paces its frames in real time, so the run stays short.
    testing::WriteFile(script, "60 pointer down " + at + "\n62 pointer up " + at + "\n");
    std::vector<std::string> args = {"--offline", "--frames", "80", "--dt", "0.016666668", "--replay",
                                     script.string(), "--data-dir", (scratch / "data").string(), "--log",
                                     (scratch / "run.log").string()};
    if (!c.window) args.push_back("--headless");
    const testing::RunResult r = RunCuberun(args, scratch.path(), display ? On(*display) : "");
    ASSERT_EQ(r.status, 0) << r.err;
    int checks = 0;
    for (const std::string& line : testing::Lines(testing::ReadFile(scratch / "run.log")))
      if (line == "No Internet") ++checks;
    EXPECT_EQ(checks, c.checks);
  }
}

// The window front-end takes SIGTERM the way the headless one does (StopSignalTest): the
// quit save, the end line, exit 0. SDL's own handlers would turn it into a window close.
TEST(WindowRunTest, SigtermEndsAWindowRunLikeAQuit) {
  if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  VirtualDisplay display(kPhoneScreen);
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  TempFolder scratch;
  const auto log = scratch / "run.log";
  // env runs the game in its own place, so the signal and the exit status are the game's.
  testing::BackgroundProcess game("/usr/bin/env",
                                  {"SDL_AUDIODRIVER=dummy", "DISPLAY=" + display.name(),
                                   testing::CuberunBinary().string(), "--offline", "--level", "2", "--data-dir",
                                   (scratch / "data").string(), "--log", log.string()},
                                  scratch / "out", scratch / "err");
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(testing::WaitForText(log, "levelNumber 2")) << testing::ReadFile(scratch / "err");
  game.Signal(SIGTERM);
  const int status = game.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string text = testing::ReadFile(log);
  EXPECT_NE(text.find("cuberun: SIGTERM received; quitting"), std::string::npos) << text;
  EXPECT_NE(text.find("cuberun: window run ended after"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(scratch / "data" / "prefs.sqlite-wal"));
}

}  // namespace
}  // namespace cuberun

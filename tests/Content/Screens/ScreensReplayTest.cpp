// The real cuberun binary replaying scripts that press the offer, success and rate-us panels
// at their published points, and the back key: what each play leaves in the store and in the
// log, and that the back key closes the panels newest first and then quits cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/App/AppTestSupport.h"
#include "tests/App/VirtualDisplay.h"

namespace {

using cuberun::testing::ReadFile;
using cuberun::testing::RunCuberun;
using cuberun::testing::RunResult;
using cuberun::testing::TempFolder;
using cuberun::testing::VirtualDisplay;

struct Play {
  int status = -1;
  std::string log;
  std::string prefs;
};

// A fresh data folder saved at `level`, then the script replayed on it until `frames` or the
// game quits; headless unless `window` names the display prefix of a window run.
Play Replay(const TempFolder& scratch, const std::string& script, int level, int frames, const std::string& window = {}) {
  const std::string clock = "2026-03-01T09:00:00";
  const auto data = scratch / (script + "-data");
  EXPECT_EQ(RunCuberun({"--headless", "--frames", "0", "--clock", clock, "--data-dir", data.string()}, scratch.path()).status, 0);
  EXPECT_EQ(RunCuberun({"prefs", "set", "LEVELID", "int", std::to_string(level), "--data-dir", data.string()}, scratch.path()).status, 0);
  const auto file = std::filesystem::path(__FILE__).parent_path() / (script + ".txt");
  EXPECT_TRUE(std::filesystem::exists(file)) << file;
  const auto logFile = scratch / (script + ".log");
  std::vector<std::string> args = {"--frames", std::to_string(frames), "--seed", "1592594996", "--clock", clock,
                                   "--data-dir", data.string(), "--log", logFile.string(), "--replay", file.string()};
  // The window measures real time unless told otherwise: the script's frames must be the game's.
  if (window.empty()) {
    args.insert(args.begin(), "--headless");
  } else {
    args.insert(args.end(), {"--dt", "0.016666668"});
  }
  const RunResult run = RunCuberun(args, scratch.path(), window);
  EXPECT_EQ(run.status, 0) << run.err;
  return {run.status, ReadFile(logFile), RunCuberun({"prefs", "list", "--data-dir", data.string()}, scratch.path()).out};
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The lines of `log` that contain one of `parts`, in order.
std::vector<std::string> LinesWith(const std::string& log, const std::vector<std::string>& parts) {
  std::vector<std::string> found;
  for (const std::string& line : cuberun::testing::Lines(log)) {
    for (const std::string& part : parts) {
      if (Has(line, part)) {
        found.push_back(line);
        break;
      }
    }
  }
  return found;
}

// The saved stack of "cubeStackedLevelOrderArray intarray 1 2 ...".
std::vector<int> SavedStack(const std::string& prefs) {
  std::vector<int> levels;
  for (const std::string& line : cuberun::testing::Lines(prefs)) {
    const std::string key = "cubeStackedLevelOrderArray intarray";
    if (line.rfind(key, 0) != 0) continue;
    std::size_t at = key.size();
    while (at < line.size()) {
      std::size_t used = 0;
      levels.push_back(std::stoi(line.substr(at), &used));
      at += used;
      while (at < line.size() && line[at] == ' ') ++at;
    }
  }
  return levels;
}

TEST(ScreensReplayTest, TakingEveryOfferOfLevelThreeKeepsFourStarsDoublesTheStackAndRatesTheGame) {
  TempFolder scratch;
  const Play play = Replay(scratch, "level_03_take_every_offer", 3, 1800);
  EXPECT_TRUE(Has(play.prefs, "starCapacityCount int 4")) << play.prefs;
  EXPECT_TRUE(Has(play.prefs, "canOpenCapacitySideButton int 1")) << play.prefs;
  // Every stacked cube got its twin, in list order: the list is its first half twice.
  const std::vector<int> stack = SavedStack(play.prefs);
  ASSERT_GE(stack.size(), 2u) << play.prefs;
  ASSERT_EQ(stack.size() % 2, 0u);
  const std::size_t half = stack.size() / 2;
  EXPECT_EQ(std::vector<int>(stack.begin(), stack.begin() + half), std::vector<int>(stack.begin() + half, stack.end()));
  EXPECT_EQ(LinesWith(play.log, {"GetFinalReward", "rainbowStackCount", "FillStar", "[StorePage]", "NEXTLEVEL"}),
            (std::vector<std::string>{"GetFinalReward", "rainbowStackCount 0", "FillStar 4",
                                      "[StorePage] Store page of com.cuberun.game requested; there is no store here, nothing was opened",
                                      "NEXTLEVEL"}));
  EXPECT_TRUE(Has(play.prefs, "LEVELID int 4")) << "the rating moved on to the next level";
}

TEST(ScreensReplayTest, DecliningEveryOfferOfLevelThreeKeepsTheSideButtonAndTheStackAndTheBackKeyLeavesBothEndPanels) {
  TempFolder scratch;
  const Play play = Replay(scratch, "level_03_decline_every_offer", 3, 1950);
  EXPECT_TRUE(Has(play.prefs, "starCapacityCount int 3")) << play.prefs;
  EXPECT_TRUE(Has(play.prefs, "canOpenCapacitySideButton int 1")) << "declined, the offer waits at the side";
  EXPECT_FALSE(Has(play.log, "rainbowStackCount")) << "nothing doubled";
  EXPECT_FALSE(SavedStack(play.prefs).empty()) << play.prefs;
  EXPECT_FALSE(Has(play.log, "[StorePage]"));
  // Newest first: the success panel gives way to the rate-us panel, whose later button goes on.
  EXPECT_EQ(LinesWith(play.log, {"PanelManager:", "NEXTLEVEL"}),
            (std::vector<std::string>{"PanelManager: back key on SuccessPanel", "PanelManager: back key on RateUsPanel",
                                      "NEXTLEVEL"}));
  EXPECT_TRUE(Has(play.prefs, "LEVELID int 4"));
}

TEST(ScreensReplayTest, TheInfiniteCubeBoostLetsEightShotsLeaveTheStackWhole) {
  TempFolder scratch;
  const Play play = Replay(scratch, "level_02_take_the_boost", 2, 2000);
  EXPECT_TRUE(Has(play.log, "OpenInfiniteFuncCanOpen"));
  EXPECT_FALSE(Has(play.log, "DataSaveCube")) << "the stack never ran out, so the upgrade section never began";
  EXPECT_EQ(SavedStack(play.prefs), (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_TRUE(Has(play.prefs, "canOpenInfiniteCubeSideButton int 1"));
}

// The same script in either front-end (`window`: the display prefix of a window run).
void ExpectBackKeyClosesTheOfferThenQuits(const std::string& window) {
  TempFolder scratch;
  const Play play = Replay(scratch, "level_02_back_key", 2, 400, window);
  EXPECT_EQ(play.status, 0);
  EXPECT_EQ(LinesWith(play.log, {"PanelManager:", "run ended"}),
            (std::vector<std::string>{"PanelManager: back key on InfiniteCubeBoostPanel",
                                      "PanelManager: back key on InfiniteCubeBoostPanel",
                                      "PanelManager: back key with no pop-up panel open, quitting",
                                      std::string("cuberun: ") + (window.empty() ? "headless" : "window") +
                                          " run ended after 231 frames"}));
  EXPECT_TRUE(Has(play.prefs, "LEVELID int 2"));
  EXPECT_TRUE(Has(play.prefs, "canOpenInfiniteCubeSideButton int 1")) << "the quit saved the offer's flag";
}

TEST(ScreensReplayTest, TheBackKeyWaitsForTheOffersDeclineThenClosesItThenQuitsWithTheProgressSaved) {
  ExpectBackKeyClosesTheOfferThenQuits({});
}

// The window takes Escape as the back key the way the script's BACK is taken.
TEST(ScreensWindowRunTest, TheBackKeyQuitsAWindowRunTheSameWay) {
  if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  VirtualDisplay display("1080x1920x24");
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  ExpectBackKeyClosesTheOfferThenQuits("SDL_AUDIODRIVER=dummy DISPLAY=" + display.name());
}

}  // namespace

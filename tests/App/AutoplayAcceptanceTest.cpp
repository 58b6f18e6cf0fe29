// The game played by the bot, headless, from a fresh data folder: the first levels in order,
// then the last level scenes and endless levels after them, each won with one reward, in a
// sensible time, without an error line, the best cube never lost, and the saved level ending
// among the endless draws. The whole game in one go (every scene and 200 endless levels)
// takes a minute and more: it is the soak of bench/autoplay_play.cpp; here the second run
// goes on from the first one's progress with the saved level moved to the last scenes.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "Scripts/Flow/LevelManager.h"
#include "tests/App/AppTestSupport.h"

namespace cuberun {
namespace {

using testing::Lines;
using testing::ReadFile;
using testing::RunCuberun;
using testing::RunResult;
using testing::TempFolder;

struct WonLevel {
  int number = 0, scene = 0;
  double seconds = 0;
  int highestCube = 0;
  int rewards = 0;  // rows' rewards logged while it was played, and the best reward
};

struct Played {
  std::vector<WonLevel> won;
  std::vector<std::string> errors;
};

// A level's lines come before the bot's line that it was won (written when the next level
// has started).
Played ReadLog(const std::string& log) {
  static const std::regex won(
      R"(^autoplay: won level (\d+) \(scene (\d+)\), ([0-9.e+]+) s of game time, highest cube (\d+)(, best reward)?$)");
  Played played;
  int rewards = 0;
  for (const std::string& line : Lines(log)) {
    if (line.starts_with("[error] ")) played.errors.push_back(line);
    if (line == "GetFinalReward") ++rewards;
    std::smatch m;
    if (!std::regex_match(line, m, won)) continue;
    played.won.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stod(m[3]), std::stoi(m[4]),
                          rewards + (m[5].matched ? 1 : 0)});
    rewards = 0;
  }
  return played;
}

int SavedInt(const std::string& prefs, const std::string& key) {
  const std::regex entry("(^|\n)" + key + " int (-?\\d+)");
  std::smatch m;
  return std::regex_search(prefs, m, entry) ? std::stoi(m[2]) : -1;
}

class AutoplayAcceptanceTest : public ::testing::Test {
 protected:
  // Plays `levels` won levels on the data folder; the run must end normally.
  Played Play(int levels, const std::string& logName) {
    const auto logFile = scratch / logName;
    const RunResult run = RunCuberun({"--headless", "--autoplay", "--levels", std::to_string(levels), "--clock",
                                      "2026-03-01T09:00:00", "--data-dir", data.string(), "--log", logFile.string()},
                                     scratch.path());
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadLog(ReadFile(logFile));
  }
  std::string Prefs(const std::vector<std::string>& command) {
    std::vector<std::string> args = {"prefs"};
    args.insert(args.end(), command.begin(), command.end());
    args.insert(args.end(), {"--data-dir", data.string()});
    return RunCuberun(args, scratch.path()).out;
  }

  // Every level won in order from `firstNumber` (scenes in order up to the last scene), in
  // 20 to 120 s, one reward each, the highest cube never falling from `highest` on.
  static void ExpectWellPlayed(const Played& played, int firstNumber, int levels, int& highest) {
    EXPECT_EQ(played.errors, std::vector<std::string>{});
    ASSERT_EQ(played.won.size(), static_cast<std::size_t>(levels));
    for (std::size_t i = 0; i < played.won.size(); ++i) {
      const WonLevel& level = played.won[i];
      EXPECT_EQ(level.number, firstNumber + static_cast<int>(i));
      if (level.number <= LevelManager::kLastLevelScene) {
        EXPECT_EQ(level.scene, level.number) << "the level scenes in order";
      }
      EXPECT_EQ(level.rewards, 1) << "one reward in level " << level.number;
      EXPECT_GE(level.seconds, 20.0) << "level " << level.number;
      EXPECT_LE(level.seconds, 120.0) << "level " << level.number;
      EXPECT_GE(level.highestCube, highest) << "level " << level.number;
      highest = level.highestCube;
    }
  }

  // The store after `endless` won endless levels, the highest cube `highest`.
  static void ExpectInEndlessMode(const std::string& prefs, int endless, int highest) {
    EXPECT_EQ(SavedInt(prefs, "isLastLevel"), 1) << prefs;
    EXPECT_EQ(SavedInt(prefs, "extraLevelCount"), endless + 1) << "the draw after level 55 and one per endless win";
    // Endless levels are drawn from the candidate scenes past the first few.
    const int saved = SavedInt(prefs, "LEVELID");
    EXPECT_GE(saved, LevelManager::kFirstDrawPosition) << prefs;
    EXPECT_LT(saved, LevelManager::kCandidateCount) << prefs;
    EXPECT_EQ(SavedInt(prefs, "highestOpenedCubeLevel"), highest);
  }

  TempFolder scratch;
  std::filesystem::path data = scratch / "data";
};

TEST_F(AutoplayAcceptanceTest, TheBotWinsTheFirstLevelsAndTheLastScenesIntoEndlessMode) {
  // Past level 20 every mechanic of the track has been met at least once.
  constexpr int kFirst = 25, kLastScenes = 3, kEndless = 4;
  int highest = 0;
  ExpectWellPlayed(Play(kFirst, "first.log"), 1, kFirst, highest);

  constexpr int kFrom = LevelManager::kLastLevelScene - kLastScenes + 1;
  Prefs({"set", "LEVELID", "int", std::to_string(kFrom)});
  ExpectWellPlayed(Play(kLastScenes + kEndless, "last.log"), kFrom, kLastScenes + kEndless, highest);

  ExpectInEndlessMode(Prefs({"list"}), kEndless, highest);
}

// The whole game from a fresh folder: every level scene in order, then twenty endless levels.
// About 40 s of one core; the run above covers the same rules where this one is too slow
// (the sanitizer build leaves it out).
TEST_F(AutoplayAcceptanceTest, TheBotWinsAllTheLevelScenesAndTwentyEndlessLevelsFromAFreshFolder) {
  constexpr int kEndless = 20;
  constexpr int kLevels = LevelManager::kLastLevelScene + kEndless;
  int highest = 0;
  ExpectWellPlayed(Play(kLevels, "all.log"), 1, kLevels, highest);

  const std::string prefs = Prefs({"list"});
  ExpectInEndlessMode(prefs, kEndless, highest);
  // What the run's offers, chests and best rewards leave for good.
  EXPECT_EQ(SavedInt(prefs, "starCapacityCount"), 4) << "the capacity offer was taken";
  EXPECT_GT(SavedInt(prefs, "openedChestCount"), 0) << prefs;
  EXPECT_GE(SavedInt(prefs, "finalBestRewardReceivedCount"), 1) << prefs;
}

}  // namespace
}  // namespace cuberun

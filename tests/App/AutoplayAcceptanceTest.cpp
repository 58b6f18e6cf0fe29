// The whole game played by the bot, headless, from a fresh data folder: the 55 level scenes
// and 20 endless levels after them, each won with one reward, in a sensible time, without an
// error line, the best cube never lost, and the saved level ending among the endless draws.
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
};

std::vector<WonLevel> WonLevels(const std::string& log) {
  static const std::regex won(R"(^autoplay: won level (\d+) \(scene (\d+)\), ([0-9.e+]+) s of game time, highest cube (\d+)$)");
  std::vector<WonLevel> levels;
  for (const std::string& line : Lines(log)) {
    std::smatch m;
    if (std::regex_match(line, m, won))
      levels.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stod(m[3]), std::stoi(m[4])});
  }
  return levels;
}

int SavedInt(const std::string& prefs, const std::string& key) {
  const std::regex entry("(^|\n)" + key + " int (-?\\d+)");
  std::smatch m;
  return std::regex_search(prefs, m, entry) ? std::stoi(m[2]) : -1;
}

TEST(AutoplayAcceptanceTest, TheBotWinsEveryLevelSceneAndTwentyEndlessLevels) {
  constexpr int kEndless = 20;
  constexpr int kLevels = LevelManager::kLastLevelScene + kEndless;
  TempFolder scratch;
  const auto data = scratch / "data", logFile = scratch / "run.log";
  const RunResult run = RunCuberun({"--headless", "--autoplay", "--levels", std::to_string(kLevels), "--clock",
                                    "2026-03-01T09:00:00", "--data-dir", data.string(), "--log", logFile.string()},
                                   scratch.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string log = ReadFile(logFile);

  std::vector<std::string> errors;
  int rewards = 0;
  for (const std::string& line : Lines(log)) {
    if (line.starts_with("[error] ")) errors.push_back(line);
    if (line == "GetFinalReward") ++rewards;
  }
  EXPECT_EQ(errors, std::vector<std::string>{});
  EXPECT_EQ(rewards, kLevels) << "one reward per level";

  const std::vector<WonLevel> won = WonLevels(log);
  ASSERT_EQ(won.size(), static_cast<std::size_t>(kLevels));
  int highest = 0;
  for (std::size_t i = 0; i < won.size(); ++i) {
    const WonLevel& level = won[i];
    EXPECT_EQ(level.number, static_cast<int>(i) + 1);
    if (level.number <= LevelManager::kLastLevelScene) {
      EXPECT_EQ(level.scene, level.number) << "the level scenes in order";
    }
    EXPECT_GE(level.seconds, 20.0) << "level " << level.number;
    EXPECT_LE(level.seconds, 120.0) << "level " << level.number;
    EXPECT_GE(level.highestCube, highest) << "level " << level.number;
    highest = level.highestCube;
  }

  const std::string prefs = RunCuberun({"prefs", "list", "--data-dir", data.string()}, scratch.path()).out;
  EXPECT_EQ(SavedInt(prefs, "isLastLevel"), 1) << prefs;
  EXPECT_EQ(SavedInt(prefs, "extraLevelCount"), kEndless + 1) << "the draw after level 55 and one per endless win";
  // Endless levels are drawn from the candidate scenes past the first few.
  const int saved = SavedInt(prefs, "LEVELID");
  EXPECT_GE(saved, LevelManager::kFirstDrawPosition) << prefs;
  EXPECT_LT(saved, LevelManager::kCandidateCount) << prefs;
  EXPECT_EQ(SavedInt(prefs, "highestOpenedCubeLevel"), highest);
}

}  // namespace
}  // namespace cuberun

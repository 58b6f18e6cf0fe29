// Plays level 1 from a fresh data folder through the pointer to the end of the run, as a
// person does: the merge section, a cube on a field, the run past boxes, an obstacle, a man
// and a ray, then the final rows and the reward; the real binary replaying the same play
// twice; and level 3 replayed through its gates, a trap beside one and a wall before another.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Engine/Render/Camera.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Progress/PlayerPrefsX.h"
#include "Scripts/Progress/SavedKeys.h"
#include "Scripts/Runner/RunObject.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Track/FinalSection.h"
#include "tests/App/AppTestSupport.h"
#include "tests/Content/Runner/PlayThrough.h"
#include "tests/Content/Sections/ControlLayout.h"
#include "tests/Scripts/Flow/GameTestDriver.h"

namespace {

using Section = GeneralControl::SectionType;

int Sum(const std::vector<int>& levels) {
  int total = 0;
  for (const int level : levels) total += 1 << level;
  return total;
}

TEST(RunnerPlayTest, AFreshPlayerRunsLevelOneToTheRewardAndKeepsWhatHeCollected) {
  const ControlLayout controls;
  GameTestDriver game;
  engine::LogCapture log;
  ASSERT_EQ(game.Boot(), 1);
  ASSERT_NO_FATAL_FAILURE(play_through::ToTheRun(game, controls));
  GeneralControl* control = GeneralControl::Instance();
  ASSERT_NO_FATAL_FAILURE(play_through::RunToTheEnd(game, 60.f));
  GameManager* manager = GameManager::Instance();
  ASSERT_TRUE(manager->levelEnd) << "the run never ended";
  EXPECT_TRUE(manager->levelSuccess);
  const RunObject* run = RunObject::Instance();
  const FinalSection* final = FinalSection::Instance();
  ASSERT_TRUE(run && final);
  const float reached = run->transform().position().z - final->transform().position().z;
  EXPECT_GT(reached, 0.f) << "the run ends in the final rows";
  EXPECT_EQ(log.Count("OnKillMan"), 1) << "the man on the track was shot down";
  game.driver.RunSeconds(2.f);
  EXPECT_EQ(log.Count("GetFinalReward"), 1) << "one end per run";

  // The stack saved: the cubes of the boxes driven through and the row's reward, in the
  // order collected, which the next level starts with.
  const std::vector<int> stacked = PlayerPrefsX::GetIntArray("cubeStackedLevelOrderArray", 1, 5);
  ASSERT_EQ(stacked.size(), control->cubeListStacked.size());
  EXPECT_GE(stacked.size(), 3u) << "two track boxes at least, and the reward";
  for (std::size_t i = 0; i < stacked.size(); ++i) EXPECT_EQ(stacked[i], control->cubeListStacked[i]->level);
  EXPECT_GT(Sum(stacked), 0);
  EXPECT_FLOAT_EQ(SavedKeys::Read(SavedKeys::highScore), reached);
}

using cuberun::testing::ReadFile;
using cuberun::testing::RunCuberun;
using cuberun::testing::RunResult;
using cuberun::testing::TempFolder;

using cuberun::testing::WithoutMachineDetails;

TEST(RunnerReplayTest, TheSameScriptAndSeedPlayLevelOneToTheSameEndTwice) {
  TempFolder scratch;
  const auto script = std::filesystem::path(__FILE__).parent_path() / "level_01_run.txt";
  ASSERT_TRUE(std::filesystem::exists(script));
  const std::string clock = "2026-03-01T09:00:00";
  // Both runs start from the same fresh folder (the device identifier is made there).
  const auto seedData = scratch / "seed-data";
  ASSERT_EQ(RunCuberun({"--headless", "--frames", "0", "--clock", clock, "--data-dir", seedData.string()},
                       scratch.path())
                .status,
            0);
  struct Run {
    std::string log, prefs;
  };
  auto play = [&](const std::string& name) {
    const auto data = scratch / (name + "-data");
    std::filesystem::copy(seedData, data, std::filesystem::copy_options::recursive);
    const auto logFile = scratch / (name + ".log");
    const RunResult r = RunCuberun({"--headless", "--frames", "1300", "--seed", "1592594996", "--clock", clock,
                                    "--data-dir", data.string(), "--log", logFile.string(), "--replay",
                                    script.string()},
                                   scratch.path());
    EXPECT_EQ(r.status, 0) << r.err;
    const RunResult prefs = RunCuberun({"prefs", "list", "--data-dir", data.string()}, scratch.path());
    return Run{WithoutMachineDetails(ReadFile(logFile)), prefs.out};
  };
  const Run first = play("first");
  ASSERT_NE(first.log.find("GetFinalReward"), std::string::npos) << "the script plays the run to its reward";
  EXPECT_NE(first.prefs.find("cubeStackedLevelOrderArray intarray 1"), std::string::npos) << first.prefs;
  const std::size_t score = first.prefs.find("highScore float ");
  ASSERT_NE(score, std::string::npos) << first.prefs;
  EXPECT_GT(std::stof(first.prefs.substr(score + 16)), 0.f);

  const Run second = play("second");
  EXPECT_EQ(second.log, first.log);
  EXPECT_EQ(second.prefs, first.prefs);
}

// The number after `key` on every log line that begins with it, in order.
std::vector<float> Values(const std::string& log, const std::string& key) {
  std::vector<float> out;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key, 0) == 0) out.push_back(std::stof(line.substr(key.size())));
  }
  return out;
}

TEST(RunnerReplayTest, LevelThreeIsPlayedThroughItsGatesToTheReward) {
  TempFolder scratch;
  const auto script = std::filesystem::path(__FILE__).parent_path() / "level_03_run.txt";
  ASSERT_TRUE(std::filesystem::exists(script));
  const auto data = scratch / "data";
  const auto logFile = scratch / "run.log";
  const RunResult r = RunCuberun({"--headless", "--level", "3", "--frames", "1650", "--seed", "1592594996", "--clock",
                                  "2026-03-01T09:00:00", "--data-dir", data.string(), "--log", logFile.string(),
                                  "--replay", script.string()},
                                 scratch.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string log = ReadFile(logFile);
  // Each gate driven through logs the gun's properties after it.
  const std::vector<float> damage = Values(log, "Damage ");
  const std::vector<float> fireRate = Values(log, "FireRate ");
  const std::vector<float> startRate = Values(log, "FireRateStart ");
  ASSERT_EQ(damage.size(), 2u) << "the damage gate and the gun gate behind its wall\n" << log;
  ASSERT_EQ(startRate.size(), 1u);
  EXPECT_GT(damage[0], 1.f) << "the damage gate, shot up on the way, raised the damage";
  EXPECT_FLOAT_EQ(fireRate[0], startRate[0]) << "the trap beside it was left alone";
  EXPECT_NE(log.find("gunCount1 3"), std::string::npos) << "the wall came down and the gun gate gave a third gun";
  EXPECT_NE(log.find("GetFinalReward"), std::string::npos) << "the run reached the rows";
  const RunResult prefs = RunCuberun({"prefs", "list", "--data-dir", data.string()}, scratch.path());
  const std::size_t score = prefs.out.find("highScore float ");
  ASSERT_NE(score, std::string::npos) << "the level ended won and saved\n" << prefs.out;
  EXPECT_GT(std::stof(prefs.out.substr(score + 16)), 0.f);
}

}  // namespace

// Generated levels played through the pointer from a fresh data folder, as a person plays
// level 1: whatever mechanics a level lays out, the run goes through them to the final rows
// and the reward, with no error line on the way.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Log/Log.h"
#include "Scripts/Flow/GameManager.h"
#include "tests/Content/Runner/PlayThrough.h"
#include "tests/Content/Sections/ControlLayout.h"
#include "tests/Scripts/Flow/GameTestDriver.h"

namespace {

TEST(GeneratedLevelPlayTest, AFreshPlayerRunsAGeneratedLevelToTheReward) {
  // The level walls join, a late level with every mechanic, a boss level.
  for (const int level : {16, 40, 50}) {
    SCOPED_TRACE("level " + std::to_string(level));
    const ControlLayout controls;
    GameTestDriver game;
    engine::LogCapture log;
    game.store().SetInt("LEVELID", level);
    ASSERT_EQ(game.Boot(), level);
    ASSERT_NO_FATAL_FAILURE(play_through::ToTheRun(game, controls));
    ASSERT_NO_FATAL_FAILURE(play_through::RunToTheEnd(game, 120.f));
    GameManager* manager = GameManager::Instance();
    ASSERT_TRUE(manager->levelEnd) << "the run never ended";
    EXPECT_TRUE(manager->levelSuccess);
    game.driver.RunSeconds(2.f);
    EXPECT_EQ(log.Count("GetFinalReward"), 1) << "one end per run";
    for (const engine::LogLine& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  }
}

}  // namespace

// The boot scene's choice of the first level scene from the saved "LEVELID", through a
// real boot: a value that names no scene must still reach a playable level.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "Engine/Log/Log.h"
#include "tests/Scripts/Flow/GameTestDriver.h"

namespace {

int ErrorLines(const engine::LogCapture& log) {
  int n = 0;
  for (const auto& line : log.Lines()) n += line.level == engine::LogLevel::Error && line.text.starts_with("LevelLoader:");
  return n;
}

TEST(LevelLoaderTest, BootLoadsTheNearestLevelSceneForTheSavedLevel) {
  struct Case {
    int saved;
    int scene;
    bool error;
  };
  const Case cases[] = {
      {0, 1, false},  // never saved
      {1, 1, false},
      {17, 17, false},
      {55, 55, false},
      // The level number of endless mode (56 and on) mistaken for a scene, or damage.
      {56, 55, true},
      {99, 55, true},
      {-3, 1, true},
      {std::numeric_limits<int>::min(), 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    GameTestDriver game;
    engine::LogCapture log;
    game.store().SetInt("LEVELID", c.saved);
    EXPECT_EQ(game.Boot(), c.scene);
    EXPECT_EQ(ErrorLines(log), c.error ? 1 : 0);
    if (c.error) {
      EXPECT_TRUE(log.Contains("saved LEVELID " + std::to_string(c.saved) + " is no level scene"));
    }
    EXPECT_EQ(game.store().GetInt("LEVELID"), c.scene);  // the level scene saved its own index
  }
}

TEST(LevelLoaderTest, APastTheEndLevelIdKeepsTheEndlessNumbering) {
  GameTestDriver game;
  game.store().SetInt("LEVELID", 56);
  game.store().SetInt("isLastLevel", 1);
  game.store().SetInt("extraLevelCount", 4);
  engine::LogCapture log;
  EXPECT_EQ(game.Boot(), 55);
  EXPECT_TRUE(log.Contains("levelNumber 59"));
}

}  // namespace

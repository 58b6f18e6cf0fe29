/*
 * Runs the game headless from the boot scene through the level scenes into endless mode, and
 * checks the active scene, the label, the log and the saved preferences. A test seeds the store
 * first where it needs a saved state, boots, makes a move through the level manager, a key or a
 * tap, then steps frames until the scene changes. The preferences are what carries over from one
 * scene to the next, so they must be written before the scene that reads them loads. The managers
 * go away with their scene and have to be fetched again through Instance() after a change.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/Random.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/UI/Text.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Flow/LevelLoader.h"
#include "Scripts/Flow/LevelManager.h"
#include "Scripts/Progress/PlayerPrefsX.h"
#include "tests/Scripts/Flow/GameTestDriver.h"
#include "tests/Support/TempFolder.h"

namespace {

using engine::KeyCode;

// Looks the level manager up on each call because a scene change replaces it. A level scene must
// be loaded, since the result of Instance() is used without a check.
std::string LevelLabel() { return LevelManager::Instance()->currentText->text; }

// The newest entry comes first: leaving 54 and then 55 gives {55, 54, 0, 0}.
std::vector<int> Last4() { return PlayerPrefsX::GetIntArray("levelIndexLast4", -1, 0); }

TEST(LevelFlowTest, FirstStartLoadsBuildIndexOneAfterTheBootWait) {
  GameTestDriver game;
  game.driver.LoadScene(0);
  game.driver.RunSeconds(0.25f);
  EXPECT_EQ(game.scene(), 0);  // still within the 0.3 s wait
  EXPECT_TRUE(game.driver.log().Contains("Has Internet"));
  ASSERT_TRUE(game.RunUntilScene(1));
  game.driver.Step();
  EXPECT_EQ(game.store().GetInt("LEVELID"), 1);
  EXPECT_EQ(LevelLabel(), "LEVEL 1");
  EXPECT_TRUE(game.driver.log().Contains("levelNumber 1"));
  EXPECT_TRUE(game.driver.log().Contains("Last4Level 0 0 0 0"));
}

TEST(LevelFlowTest, BootLoadsTheSavedLevel) {
  GameTestDriver game;
  game.store().SetInt("LEVELID", 17);
  EXPECT_EQ(game.Boot(), 17);
  EXPECT_EQ(LevelLabel(), "LEVEL 17");
}

TEST(LevelFlowTest, BootWaitsOnTheNoConnectionPanelUntilRetryFindsTheNetwork) {
  GameTestDriver game;
  game.SetOnline(false);
  game.driver.LoadScene(0);
  // One second is well past the 0.3 s boot wait, and it also lets the panel's pop finish before
  // its scale is read.
  game.driver.RunSeconds(1.f);
  EXPECT_TRUE(game.driver.log().Contains("No Internet"));
  engine::GameObject* panel = game.FindPath("Canvas", "NoInternetPanel");
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->activeSelf());
  EXPECT_FLOAT_EQ(panel->transform().localScale().x, 1.f);  // popped back to its rest scale
  engine::GameObject* retry = game.FindPath("Canvas", "NoInternetPanel/RetryButton");

  game.TapControl(*retry);  // still offline
  game.driver.RunSeconds(2.f);
  EXPECT_EQ(game.scene(), 0);
  // One line comes from the check at boot and one from the tap.
  EXPECT_EQ(game.driver.log().Count("No Internet"), 2);

  game.SetOnline(true);
  game.driver.RunSeconds(2.f);
  EXPECT_EQ(game.scene(), 0);  // only the button checks again
  game.TapControl(*retry);
  EXPECT_TRUE(game.driver.log().Contains("Has Internet"));
  EXPECT_TRUE(game.RunUntilScene(1));
}

TEST(LevelFlowTest, NextLevelLoadsTheNextSceneOnceAndRecordsTheLevelLeft) {
  GameTestDriver game;
  game.store().SetInt("LEVELID", 3);
  ASSERT_EQ(game.Boot(), 3);
  // Drops the boot's messages so that the counts below cover this one transition.
  game.driver.log().Clear();
  LevelManager::Instance()->NextLevel();
  LevelManager::Instance()->NextLevel();  // ignored: already moving on
  // The change is delayed: after 0.1 s nothing has been logged yet, so the second call above
  // arrived while the first was still pending.
  game.driver.RunSeconds(0.1f);
  EXPECT_FALSE(game.driver.log().Contains("NEXTLEVEL"));
  ASSERT_TRUE(game.RunUntilScene(4, 1.f));
  EXPECT_EQ(game.driver.log().Count("NEXTLEVEL"), 1);
  EXPECT_EQ(game.driver.log().Count("LevelToken"), 1);
  // The list names the level left, 3, while LEVELID already names the level entered, 4.
  EXPECT_EQ(Last4(), (std::vector<int>{3, 0, 0, 0}));
  EXPECT_EQ(game.store().GetInt("LEVELID"), 4);
  game.driver.Step();
  EXPECT_EQ(LevelLabel(), "LEVEL 4");
}

TEST(LevelFlowTest, DevelopmentKeysRestartAndGoToTheNextLevel) {
  GameTestDriver game;
  game.store().SetInt("LEVELID", 5);
  ASSERT_EQ(game.Boot(), 5);
  game.driver.PressKey(KeyCode::R);
  game.driver.Step();
  EXPECT_EQ(game.scene(), 5);
  // The index is 5 before and after the restart, so only a second log line can show the reload.
  EXPECT_EQ(game.driver.log().Count("levelNumber 5"), 2);  // the scene was built again

  game.driver.PressKey(KeyCode::N);
  EXPECT_TRUE(game.RunUntilScene(6, 1.f));
}

TEST(LevelFlowTest, RestartReloadsTheActiveScene) {
  GameTestDriver game;
  game.store().SetInt("LEVELID", 9);
  ASSERT_EQ(game.Boot(), 9);
  // Serves as a mark on the old manager: reading false after the restart proves that a new
  // instance took its place.
  GameManager::Instance()->levelEnd = true;
  LevelManager::Instance()->Restart();
  game.driver.Step(2);
  EXPECT_EQ(game.scene(), 9);
  EXPECT_FALSE(GameManager::Instance()->levelEnd);
}

TEST(LevelFlowTest, LoadSceneShowsTheLoadingScreenWhileLoading) {
  GameTestDriver game;
  game.store().SetInt("LEVELID", 2);
  ASSERT_EQ(game.Boot(), 2);
  LevelManager::Instance()->LoadScene(8);
  game.driver.Step();
  ASSERT_EQ(game.scene(), 2);  // an asynchronous load takes a few frames
  EXPECT_TRUE(LevelManager::Instance()->loadingScreenObj->activeSelf());
  EXPECT_TRUE(game.RunUntilScene(8, 1.f));
}

TEST(LevelFlowTest, SingletonsOfAnUnloadedSceneAreGone) {
  GameTestDriver game;
  ASSERT_EQ(game.Boot(), 1);
  ASSERT_NE(GameManager::Instance(), nullptr);
  // The boot scene has no managers of its own, so nothing refills the two instances.
  game.driver.LoadScene(0);
  EXPECT_EQ(GameManager::Instance(), nullptr);
  EXPECT_EQ(LevelManager::Instance(), nullptr);
}

// The draw is the level manager's alone: level scenes that hold nothing else keep the
// thousand loads of a draw table quick.
void RegisterBareLevelScenes() {
  // Call this after the GameTestDriver is built, because its constructor registers the full scenes
  // under the same indices. Index 0 is left alone.
  for (int index = 1; index <= LevelManager::kLastLevelScene; ++index) {
    engine::SceneManager::RegisterScene(index, "Level" + std::to_string(index), [] {
      engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    });
  }
}

// Draws the scene after `from` in endless mode with the given saved last four.
int DrawNext(GameTestDriver& game, int from, const std::array<int, 4>& saved, std::uint32_t seed) {
  game.store().SetInt("isLastLevel", 1);
  PlayerPrefsX::SetIntArray("levelIndexLast4", saved);
  game.driver.LoadScene(from);
  // Seeding follows the load and comes right before the draw, so random numbers used while the
  // scene starts cannot shift the result for a seed.
  engine::Random::Shared().Seed(seed);
  LevelManager::Instance()->NextLevel();
  game.driver.RunSeconds(0.2f);
  return game.scene();
}

// The scene being left, the last four saved before leaving it, and the exact set of scenes the
// draw may give.
struct DrawCase {
  int from;
  std::array<int, 4> saved;
  std::set<int> drawable;
};

// Both ends are included: Range(5, 51, {7, 12, 30, 44}) holds 47 - 4 = 43 numbers.
std::set<int> Range(int lo, int hi, std::set<int> without = {}) {
  std::set<int> out;
  for (int i = lo; i <= hi; ++i) {
    if (!without.count(i)) out.insert(i);
  }
  return out;
}

// The full list is 0 to 52 and positions count from 0. In the first case 0 to 4 fill positions 0
// to 4, so position 5 holds 5, and the last position, 48, holds 52 and is skipped as well.
TEST(LevelFlowTest, EndlessDrawSkipsTheLastFourAndTheEndsOfTheCandidateList) {
  const DrawCase cases[] = {
      // Leaving 7 with {12, 30, 44, x} saved gives the last four {7, 12, 30, 44}: 49
      // candidates, positions 5..47, so build indices 5..51 without those four.
      {7, {12, 30, 44, 3}, Range(5, 51, {7, 12, 30, 44})},
      // Entering endless mode from 55 with the default zeros: only 0 is removed (once), so
      // the candidates are 1..52 and positions 5..50 give 6..51.
      {55, {0, 0, 0, 0}, Range(6, 51)},
  };
  GameTestDriver game;
  RegisterBareLevelScenes();
  for (const auto& c : cases) {
    std::set<int> seen;
    // With at most 46 drawable scenes, 500 seeds give each about 11 draws on average, enough to
    // see them all. The seeds are fixed, so the outcome repeats.
    for (std::uint32_t seed = 1; seed <= 500; ++seed) {
      const int drawn = DrawNext(game, c.from, c.saved, seed);
      ASSERT_TRUE(c.drawable.count(drawn)) << "from " << c.from << " seed " << seed << " drew " << drawn;
      seen.insert(drawn);
    }
    // The check in the loop rejects wrong scenes; equality also demands that no drawable scene was
    // missed.
    EXPECT_EQ(seen, c.drawable) << "from " << c.from;
  }
}

TEST(LevelFlowTest, EndlessModeNumbersLevelsOnAcrossAnApplicationRestart) {
  test_support::TempFolder folder;
  // The drawn scene is not known beforehand, so it is kept outside the block to compare with after
  // the restart.
  int endlessScene = 0;
  {
    GameTestDriver game(folder.path());
    game.store().SetInt("LEVELID", 54);
    ASSERT_EQ(game.Boot(), 54);
    GameManager::Instance()->UpdateMoney(120.f);
    LevelManager::Instance()->NextLevel();
    ASSERT_TRUE(game.RunUntilScene(55, 1.f));
    game.driver.Step();
    EXPECT_EQ(LevelLabel(), "LEVEL 55");
    EXPECT_EQ(game.store().GetInt("isLastLevel"), 1);

    LevelManager::Instance()->NextLevel();
    game.driver.RunSeconds(0.3f);
    endlessScene = game.scene();
    EXPECT_NE(endlessScene, 55);
    // The number runs on as 55 plus the extra level count of 1, whatever scene was drawn.
    EXPECT_EQ(LevelLabel(), "LEVEL 56");
    EXPECT_EQ(game.store().GetInt("extraLevelCount"), 1);
    EXPECT_EQ(Last4(), (std::vector<int>{55, 54, 0, 0}));
    // The first game ends with this block, so the second can know only what the data folder holds.
    game.driver.engine().Quit();
  }
  GameTestDriver game(folder.path());
  ASSERT_EQ(game.Boot(), endlessScene);
  EXPECT_EQ(LevelLabel(), "LEVEL 56");
  EXPECT_EQ(GameManager::Instance()->allMoney, 120.f);
  EXPECT_TRUE(game.driver.log().Contains("Last4Level 55 54 0 0"));

  LevelManager::Instance()->NextLevel();
  game.driver.RunSeconds(0.3f);
  EXPECT_EQ(LevelLabel(), "LEVEL 57");
  // The drawn scene moves in at the front and the oldest entry drops off the end.
  EXPECT_EQ(Last4(), (std::vector<int>{endlessScene, 55, 54, 0}));
}

// Text that is no int array is reported and read as four zeros, and the next level change writes a
// proper list again.
TEST(LevelFlowTest, ADamagedLastFourStillGivesFourEntries) {
  GameTestDriver game;
  game.store().SetString("levelIndexLast4", "garbage");
  game.store().SetInt("LEVELID", 4);
  ASSERT_EQ(game.Boot(), 4);
  EXPECT_TRUE(game.driver.log().Contains("Corrupt preference file for levelIndexLast4"));
  EXPECT_TRUE(game.driver.log().Contains("Last4Level 0 0 0 0"));
  LevelManager::Instance()->NextLevel();
  EXPECT_TRUE(game.RunUntilScene(5, 1.f));
  EXPECT_EQ(Last4(), (std::vector<int>{4, 0, 0, 0}));
}

}  // namespace

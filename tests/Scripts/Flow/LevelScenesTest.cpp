/*
 * Loads the boot scene and the level scenes 1 to 55 in turn and checks that they hold the right
 * components with their references set. The counts ask the current engine, so a GameTestDriver
 * must be alive, and they describe whatever scene is loaded at that moment. The last test puts a
 * level manager into the boot scene and checks that it moves on to the saved level by itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "Engine/Log/Log.h"

#include "Content/Scenes/LevelData.h"
#include "Engine/Core/Engine.h"
#include "Engine/UI/Text.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/CanvasWorldManager.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Flow/LevelLoader.h"
#include "Scripts/Flow/LevelManager.h"
#include "Scripts/Flow/MainCamera.h"
#include "Scripts/Flow/PerformanceBootstrapper.h"
#include "Scripts/Flow/SoundManager.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Runner/RunObject.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/UI/UIManager.h"
#include "Scripts/Upgrade/GunManager.h"
#include "tests/Scripts/Flow/GameTestDriver.h"

namespace {

// A count of exactly 1 after a scene change shows two things: the new scene built its object, and
// the one of the scene before is gone.
template <class T>
std::size_t Count() {
  return engine::Engine::Current().FindObjectsOfType<T>(true).size();
}

TEST(LevelScenesTest, BootSceneHoldsTheLoaderAndThePerformanceSettings) {
  GameTestDriver game;
  game.driver.LoadScene(0);
  EXPECT_EQ(Count<LevelLoader>(), 1u);
  EXPECT_EQ(Count<PerformanceBootstrapper>(), 1u);
  EXPECT_EQ(Count<GameManager>(), 0u);
  auto* loader = engine::Engine::Current().FindObjectOfType<LevelLoader>();
  // Stops the test here on null, because the next line goes through the panel.
  ASSERT_NE(loader->noInternetPanelObj, nullptr);
  EXPECT_NE(loader->noInternetPanelObj->transform().Find("RetryButton"), nullptr);
}

TEST(LevelScenesTest, EveryLevelSceneIsBuiltFromItsFileWithOneOfEachSingleton) {
  GameTestDriver game;
  for (int index = 1; index <= 55; ++index) {
    SCOPED_TRACE("build index " + std::to_string(index));
    const auto data = LevelData::Load(index);
    ASSERT_TRUE(data.has_value());
    // The index written in the file must match the one asked for, which catches a level file
    // stored under the wrong number.
    EXPECT_EQ(data->buildIndex, index);

    // Cleared before the load, so an error line found below belongs to this scene. The step after
    // the load brings in errors from the first frame too.
    game.driver.log().Clear();
    game.driver.LoadScene(index);
    game.driver.Step();
    EXPECT_EQ(game.scene(), index);
    for (const auto& line : game.driver.log().Lines()) {
      EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    }
    EXPECT_EQ(Count<GameManager>(), 1u);
    EXPECT_EQ(Count<LevelManager>(), 1u);
    EXPECT_EQ(Count<DataManager>(), 1u);
    EXPECT_EQ(Count<CanvasManager>(), 1u);
    EXPECT_EQ(Count<CanvasWorldManager>(), 1u);
    EXPECT_EQ(Count<SoundManager>(), 1u);
    EXPECT_EQ(Count<MainCamera>(), 1u);
    // The loader belongs to the boot scene alone; one in a level scene could start another load.
    EXPECT_EQ(Count<LevelLoader>(), 0u);
    EXPECT_EQ(Count<GeneralControl>(), 1u);
    EXPECT_EQ(Count<GunManager>(), 1u);
    EXPECT_EQ(Count<UIManager>(), 1u);
    EXPECT_EQ(Count<RunObject>(), 1u);
    // The section controller has every reference the merge and upgrade sections use.
    const GeneralControl* control = GeneralControl::Instance();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->cubePrefabList.size(), 50u);
    EXPECT_TRUE(control->rainbowCubePrefab && control->bombCubePrefab && control->cubeSpawnPoint &&
                control->cubeLimitPoint1 && control->cubeLimitPoint2 && control->cameraPoint2 &&
                control->cameraPoint3 && control->goLine && control->mergeUpgradeParentObj &&
                control->runnerParentObj && control->gunManager && control->runObject && control->objectPooler);
    EXPECT_GE(control->gunManager->gunPrefabs.size(), 6u);

    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(gm->allMoneyText, nullptr);
    // Compares addresses: the money text must be the very object under the canvas, not just
    // another text component.
    EXPECT_EQ(&gm->allMoneyText->gameObject(),
              GameTestDriver::FindPath("Canvas", "AllMoneyUI/AllMoneyText"));
    EXPECT_EQ(LevelManager::Instance()->currentText->text, "LEVEL " + std::to_string(index));
    ASSERT_NE(CanvasManager::Instance()->noInternetConnectionPanelObj, nullptr);
    ASSERT_NE(CanvasManager::Instance()->fadePanel, nullptr);
    ASSERT_NE(gm->successPanel, nullptr);
    ASSERT_NE(gm->failPanel, nullptr);
    // The end panels have to exist but stay hidden until the level ends.
    EXPECT_FALSE(gm->successPanel->activeSelf());
    EXPECT_FALSE(gm->failPanel->activeSelf());
    ASSERT_NE(SoundManager::Instance()->successAudio, nullptr);
    ASSERT_NE(SoundManager::Instance()->failAudio, nullptr);
  }
}

TEST(LevelScenesTest, ALevelManagerInTheBootSceneMovesOnToTheSavedLevel) {
  GameTestDriver game;
  game.driver.LoadScene(0);
  // Saved after the boot scene has loaded but before the level manager is added, since the manager
  // reads it while being added: its log line is there before a single frame is stepped.
  game.store().SetInt("LEVELID", 12);
  engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
  EXPECT_TRUE(game.driver.log().Contains("Loadİkinci Kısım"));
  // In the boot scene the manager must not save the active index, 0, over the saved level.
  EXPECT_EQ(game.store().GetInt("LEVELID"), 12);
  game.driver.Step();  // long before the loader's own 0.3 s wait ends
  EXPECT_EQ(game.scene(), 12);
}

}  // namespace

/*
 * Boots the game into a level and drives its GameManager through money changes, the end of a
 * level, restarts, effect pools and the connection panel. Money is changed in memory first and
 * reaches the store later, on a timer, on pause, on quit or at the level's end, so the tests
 * compare the manager's fields with the stored values at chosen moments. A restart replaces the
 * manager, while its events are static and are reached through the class. Time moves only when a
 * test steps the driver, which lets the delays be checked from both sides.
 */
#include "Scripts/Flow/GameManager.h"

#include <gtest/gtest.h>

#include "Engine/UI/Text.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/LevelManager.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Progress/PlayerPrefsX.h"
#include "tests/Scripts/Flow/GameTestDriver.h"

namespace {

class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stored before the boot, which picks the level to load from it; Boot() then has to report
    // scene 2.
    game.store().SetInt("LEVELID", 2);
    ASSERT_EQ(game.Boot(), 2);
    // Belongs to the scene just loaded. After a restart the tests ask Instance() again instead of
    // using this pointer.
    gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
  }
  std::string MoneyLabel() const { return gm->allMoneyText->text; }

  GameTestDriver game;
  GameManager* gm = nullptr;
};

TEST_F(GameManagerTest, MoneyChangesUpdateTheLabelAndOnlyGainsCountAsScore) {
  int raised = 0;
  const auto moneyRaised = GameManager::onUpdateMoney.Subscribe([&] { ++raised; });
  gm->UpdateMoney(1234.9f);
  EXPECT_EQ(MoneyLabel(), "1.2K");
  gm->UpdateMoney(-234.9f);
  // 1234.9 - 234.9 leaves 1000. Both scores stay at 1234.9, since spending lowers the money but
  // takes nothing off the score.
  EXPECT_FLOAT_EQ(gm->allMoney, 1000.f);
  EXPECT_EQ(MoneyLabel(), "1.0K");
  EXPECT_FLOAT_EQ(gm->levelScore, 1234.9f);
  EXPECT_FLOAT_EQ(gm->allScore, 1234.9f);
  gm->UpdateMoney(-999.5f);
  EXPECT_EQ(MoneyLabel(), "0");  // 0.5 truncated toward zero
  gm->UpdateMoney(-1.f);
  EXPECT_EQ(MoneyLabel(), "0");  // -0.5 is no whole coin either, and no "-0"
  // Every one of the four changes raised the event, losses included, even where the label stayed
  // the same.
  EXPECT_EQ(raised, 4);
}

TEST_F(GameManagerTest, MoneyIsFlushedEveryTwoAndAHalfSecondsWhileItChanges) {
  game.driver.RunSeconds(2.6f);  // the first flush after the level start's UpdateMoney(0)
  gm->UpdateMoney(50.f);
  game.driver.RunSeconds(1.f);
  // One second after the change the money is still only in memory. The next check comes 2.6
  // seconds after it, more than a full interval, so a flush must have happened by then.
  EXPECT_EQ(game.store().GetFloat("allMoney"), 0.f);
  game.driver.RunSeconds(1.6f);
  EXPECT_EQ(game.store().GetFloat("allMoney"), 50.f);
  EXPECT_EQ(game.store().GetFloat("levelScore"), 50.f);
  EXPECT_FALSE(game.store().HasUnsavedChanges());
  EXPECT_FALSE(gm->moneyDirty);
}

TEST_F(GameManagerTest, PauseAndQuitFlushAChangeAtOnce) {
  gm->UpdateMoney(30.f);
  game.driver.engine().SetApplicationPause(true);
  EXPECT_EQ(game.store().GetFloat("allMoney"), 30.f);
  EXPECT_FALSE(gm->moneyDirty);
  game.driver.engine().SetApplicationPause(false);

  // The pause flush has cleared moneyDirty, so this change has to mark the money again for the
  // quit to write it: 30 + 12 = 42.
  gm->UpdateMoney(12.f);
  game.driver.engine().Quit();
  EXPECT_EQ(game.store().GetFloat("allMoney"), 42.f);
  EXPECT_EQ(game.store().GetFloat("allScore"), 42.f);
}

TEST_F(GameManagerTest, AChangeJustBeforeARestartIsKept) {
  gm->UpdateMoney(75.f);
  // One frame is much shorter than the flush interval, so the timer can't have saved the 75. The
  // restart has to, or the new manager would load the old amount.
  game.driver.Step();
  LevelManager::Instance()->Restart();
  game.driver.Step(2);
  EXPECT_EQ(GameManager::Instance()->allMoney, 75.f);
}

TEST_F(GameManagerTest, WinningEndsTheLevelOnceAndShowsTheSuccessPanelAfterASecond) {
  int finished = 0;
  const auto levelFinished = GameManager::onLevelFinished.Subscribe([&] { ++finished; });
  // Changed in memory only; GameEnd() has to write it to the store together with the money.
  DataManager::Instance()->addHumanIndex = 6;
  gm->UpdateMoney(10.f);
  gm->GameEnd(true);
  EXPECT_TRUE(gm->levelEnd);
  EXPECT_TRUE(gm->levelSuccess);
  EXPECT_FALSE(gm->levelFail);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(game.store().GetFloat("allMoney"), 10.f);
  EXPECT_EQ(game.store().GetInt("addHumanIndex"), 6);

  gm->UpdateMoney(99.f);  // ignored after the end
  EXPECT_EQ(gm->allMoney, 10.f);
  EXPECT_EQ(MoneyLabel(), "10");

  // 0.9 seconds is just short of the panel's delay and 1.1 just past it.
  game.driver.RunSeconds(0.9f);
  EXPECT_FALSE(gm->successPanel->activeSelf());
  game.driver.RunSeconds(0.2f);
  EXPECT_TRUE(gm->successPanel->activeSelf());
  EXPECT_FALSE(gm->failPanel->activeSelf());
}

TEST_F(GameManagerTest, LosingShowsTheFailPanelWhoseButtonRestarts) {
  gm->GameEnd(false);
  EXPECT_TRUE(gm->levelFail);
  game.driver.RunSeconds(1.1f);
  ASSERT_TRUE(gm->failPanel->activeSelf());
  engine::Transform* retry = gm->failPanel->transform().Find("RetryButton");
  ASSERT_NE(retry, nullptr);
  game.TapControl(retry->gameObject());
  game.driver.Step();
  EXPECT_EQ(game.scene(), 2);
  // This is the reloaded scene's manager, so the flag shows a fresh level rather than the one that
  // was lost.
  EXPECT_FALSE(GameManager::Instance()->levelEnd);
}

TEST_F(GameManagerTest, EventsOfThePreviousSceneAreDropped) {
  int calls = 0;
  const auto moneyRaised = GameManager::onUpdateMoney.Subscribe([&] { ++calls; });
  const auto levelFinished = GameManager::onLevelFinished.Subscribe([&] { ++calls; });
  // The events are static, so without being cleared they would carry these subscribers into the
  // next scene. Both are raised there, and neither old callback may run.
  LevelManager::Instance()->Restart();
  game.driver.Step(2);
  GameManager::Instance()->UpdateMoney(1.f);
  GameManager::Instance()->GameEnd(true);
  EXPECT_EQ(calls, 0);
}

TEST_F(GameManagerTest, PoolsArePrewarmedFromTheTemplates) {
  struct PoolCase {
    const char* name;
    std::size_t copies;
  };
  for (const PoolCase c : {PoolCase{"PunishmentTextPool", 5}, PoolCase{"MergeEffect1Pool", 6},
                           PoolCase{"MergeEffect2Pool", 6}}) {
    // Each pool is a child of the manager and is found by its name.
    engine::Transform* child = gm->transform().Find(c.name);
    ASSERT_NE(child, nullptr) << c.name;
    auto* pool = child->gameObject().GetComponent<GenericObjectPool>();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->pool.size(), c.copies) << c.name;
  }
  EXPECT_EQ(gm->MergeEffect1Pool()->pool.size(), 6u);

  engine::GameObject* owner = engine::GameObject::Create("Obstacle");
  engine::GameObject* text = gm->GetPunishmentTextFromPool(&owner->transform());
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->activeInHierarchy());
  // A text taken from the pool is switched on and hung under the object that asked for it;
  // returning it switches it off again.
  EXPECT_EQ(text->transform().parent(), &owner->transform());
  gm->ReturnPunishmentTextToPool(text);
  EXPECT_FALSE(text->activeSelf());
}

TEST_F(GameManagerTest, WithoutTemplatesThereAreNoPools) {
  // A second manager with no templates assigned. Taking from its pools gives null, and handing
  // that null back must be harmless, so callers needn't check for missing pools.
  auto* bare = engine::GameObject::Create("BareGameManager")->AddComponent<GameManager>();
  EXPECT_EQ(bare->GetPunishmentTextFromPool(&bare->transform()), nullptr);
  bare->ReturnPunishmentTextToPool(nullptr);
  EXPECT_EQ(bare->MergeEffect1Pool(), nullptr);
  EXPECT_EQ(bare->transform().childCount(), 0);
}

TEST_F(GameManagerTest, NoConnectionPanelCoversTheLevelUntilRetryFindsTheNetwork) {
  CanvasManager* canvas = CanvasManager::Instance();
  engine::GameObject* panel = canvas->noInternetConnectionPanelObj.get();
  EXPECT_FALSE(panel->activeSelf());

  game.SetOnline(false);
  gm->CheckInternetConnection();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(canvas->fadePanel->activeSelf());
  EXPECT_TRUE(game.driver.log().Contains("No Internet"));
  engine::GameObject& retry = panel->transform().Find("RetryButton")->gameObject();

  // Still offline, so the tap only checks again and the panel stays. Once the network is back, the
  // same button hides both the panel and the fade behind it.
  game.TapControl(retry);
  EXPECT_TRUE(panel->activeSelf());
  game.SetOnline(true);
  game.TapControl(retry);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(canvas->fadePanel->activeSelf());
}

TEST_F(GameManagerTest, TheFirstFrameTurnsVerticalSyncOff) {
  // Set before the restart, so a count of 0 afterwards can only come from the new scene's first
  // frames.
  game.app().SetVSyncCount(1);  // as a device that syncs to its display would start
  LevelManager::Instance()->Restart();
  game.driver.Step(2);
  EXPECT_EQ(game.app().vSyncCount(), 0);
}

}  // namespace

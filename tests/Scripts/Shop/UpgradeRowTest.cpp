// The level scene's row of upgrade buttons, pressed at the published points: a paid upgrade
// that the money covers, one that it does not, a free one, and the row leaving with the merge
// section.
#include <gtest/gtest.h>

#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Progress/SavedKeys.h"
#include "tests/Content/Sections/LevelSceneFixture.h"

namespace {

class UpgradeRowTest : public LevelSceneFixture {};

TEST_F(UpgradeRowTest, TheRowSpendsWhatTheMoneyCoversGivesTheFreeLevelsAndLeavesWithTheMergeSection) {
  Enter([](engine::SettingsStore&) { SavedKeys::Write(SavedKeys::allMoney, 30.f); });
  DataManager* data = DataManager::Instance();
  GameManager* money = GameManager::Instance();
  ASSERT_TRUE(data && money);
  const int addManCost = data->GetCost(DataManager::UpgradeType::addMan);
  ASSERT_LE(addManCost, 30);
  ASSERT_GT(data->GetCost(DataManager::UpgradeType::mergeMan), 30 - addManCost);

  game.driver.Tap(controls["upgradeAddMan"]);
  EXPECT_EQ(data->addHumanIndex, 2);
  EXPECT_FLOAT_EQ(money->allMoney, 30.f - static_cast<float>(addManCost));
  EXPECT_EQ(game.store().GetInt(SavedKeys::addHumanIndex.name), 2) << "a purchase saves";
  game.driver.Tap(controls["upgradeMergeMan"]);
  EXPECT_EQ(data->mergeHumanIndex, 1) << "not enough money left";
  game.driver.Tap(controls["upgradeMergeManFree"]);
  EXPECT_EQ(data->mergeHumanIndex, 2);
  EXPECT_FLOAT_EQ(money->allMoney, 30.f - static_cast<float>(addManCost)) << "the free level costs nothing";
  EXPECT_EQ(control->sectionType, GeneralControl::SectionType::MergeSection) << "the presses shot no cube";
  EXPECT_EQ(control->cubeListStacked.size(), 5u);

  BeginUpgradeSection();
  EXPECT_FALSE(CanvasManager::Instance()->upgradeButtonsObj->activeSelf());
}

}  // namespace

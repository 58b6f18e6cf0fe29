/*
 * Checks how DataManager moves the player's progress between its fields and the settings store,
 * and how it prices and raises upgrades. Adding the component loads the fields, with defaults for
 * missing keys, so a test fills the store before calling Create. Saving goes the other way but
 * stops at the store in memory; the last test covers the disk write on quit. All managers made in
 * one test share one store, so a second one sees what the first saved, and nothing that was left
 * unsaved.
 */
#include "Scripts/Progress/DataManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Storage/SettingsStore.h"
#include "Scripts/Progress/PlayerPrefsX.h"
#include "tests/Support/TempFolder.h"

namespace {

using Type = DataManager::UpgradeType;

// Each test has its own driver and with it its own settings, so the defaults test finds no saved
// keys.
class DataManagerTest : public ::testing::Test {
 protected:
  engine::SettingsStore& store() { return driver.engine().settings(); }
  // The fields are checked right after this call with no Step between, so loading has to be
  // finished when AddComponent returns. Keys written later do not reach that manager.
  DataManager* Create() {
    return engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
  }
  engine::HeadlessDriver driver;
};

TEST_F(DataManagerTest, FreshInstallLoadsTheDefaults) {
  DataManager* data = Create();
  EXPECT_EQ(DataManager::Instance(), data);
  // Five elements of value 1: the parentheses pick the count-and-value constructor, where braces
  // would give the two elements 5 and 1.
  EXPECT_EQ(data->cubeStackedLevelOrderArray, std::vector<int>(5, 1));
  EXPECT_TRUE(data->cubeInMergeFieldLevelOrderArray.empty());
  EXPECT_TRUE(data->cubeInMergeFieldPositionArray.empty());
  EXPECT_TRUE(data->cubeInMergeFieldRotationArray.empty());
  EXPECT_EQ(data->highestOpenedCubeLevel, 4);
  EXPECT_EQ(data->starCapacityCount, 3);
  EXPECT_EQ(data->minCanOpenCubeLevel2, 1.f);
  EXPECT_EQ(data->highestOpenedGunLevel, 1);
  EXPECT_EQ(data->addHumanIndex, 1);
  EXPECT_EQ(data->mergeHumanIndex, 1);
  EXPECT_EQ(data->incomeIndex, 1);
  EXPECT_EQ(data->income, 1.f);
  EXPECT_EQ(data->rainbowCubeCount, 0);
  EXPECT_EQ(data->bombCubeCount, 0);
  EXPECT_EQ(data->openedChestCount, 0);
  EXPECT_EQ(data->finalBestRewardReceivedCount, 0);
  EXPECT_FALSE(data->canOpenDoubleGunSideButton);
  EXPECT_FALSE(data->canOpenCapacitySideButton);
  EXPECT_FALSE(data->canOpenInfiniteCubeSideButton);
  EXPECT_FALSE(data->hasReceivedPlatformChest);
}

TEST_F(DataManagerTest, SavedValuesLoadBackIncludingAnEmptyStack) {
  // An empty array that was saved must stay empty. If the load took it for a missing key, the
  // default of five ones would come back and refill a stack the player had used up.
  PlayerPrefsX::SetIntArray("cubeStackedLevelOrderArray", std::vector<int>{});
  PlayerPrefsX::SetIntArray("cubeInMergeFieldLevelOrderArray", std::vector<int>{3, 0, 5});
  store().SetInt("highestOpenedCubeLevel", 9);
  store().SetFloat("minCanOpenCubeLevel2", 2.5f);
  PlayerPrefsX::SetBool("canOpenCapacitySideButton", true);
  store().SetInt("starCapacityCount", 4);

  DataManager* data = Create();
  EXPECT_TRUE(data->cubeStackedLevelOrderArray.empty());
  EXPECT_EQ(data->cubeInMergeFieldLevelOrderArray, (std::vector<int>{3, 0, 5}));
  EXPECT_EQ(data->highestOpenedCubeLevel, 9);
  EXPECT_EQ(data->minCanOpenCubeLevel2, 2.5f);
  EXPECT_TRUE(data->canOpenCapacitySideButton);
  EXPECT_EQ(data->starCapacityCount, 4);
}

TEST_F(DataManagerTest, SaveWritesEveryFieldWithoutFlushingToDisk) {
  DataManager* data = Create();
  // Clears the unsaved mark left by anything before it, so that the mark checked at the end can
  // only come from data->Save().
  store().Save();
  data->addHumanIndex = 4;
  data->mergeHumanIndex = 3;
  data->income = 1.3f;
  data->incomeIndex = 4;
  data->cubeStackedLevelOrderArray = {2, 3};
  data->rainbowCubeCount = 2;
  data->bombCubeCount = 1;
  data->highestOpenedCubeLevel = 7;
  data->canOpenDoubleGunSideButton = true;
  data->canOpenInfiniteCubeSideButton = true;
  data->starCapacityCount = 4;
  data->minCanOpenCubeLevel2 = 3.f;
  data->Save();

  EXPECT_EQ(store().GetInt("addHumanIndex"), 4);
  EXPECT_EQ(store().GetInt("mergeHumanIndex"), 3);
  EXPECT_EQ(store().GetFloat("income"), 1.3f);
  EXPECT_EQ(store().GetInt("incomeIndex"), 4);
  EXPECT_EQ(PlayerPrefsX::GetIntArray("cubeStackedLevelOrderArray"), (std::vector<int>{2, 3}));
  EXPECT_EQ(store().GetInt("rainbowCubeCount"), 2);
  EXPECT_EQ(store().GetInt("bombCubeCount"), 1);
  EXPECT_EQ(store().GetInt("highestOpenedCubeLevel"), 7);
  EXPECT_TRUE(PlayerPrefsX::GetBool("canOpenDoubleGunSideButton"));
  // Read with a default of true, so the false proves that the key was written. With the usual
  // default a key that Save left out would pass too.
  EXPECT_FALSE(PlayerPrefsX::GetBool("canOpenCapacitySideButton", true));
  EXPECT_TRUE(PlayerPrefsX::GetBool("canOpenInfiniteCubeSideButton"));
  EXPECT_EQ(store().GetInt("starCapacityCount"), 4);
  EXPECT_EQ(store().GetFloat("minCanOpenCubeLevel2"), 3.f);
  // The disk write is left to the next money flush, pause or quit.
  EXPECT_TRUE(store().HasUnsavedChanges());
}

// The level, position and rotation arrays run in parallel, one entry per cube, so they have to be
// filled to the same length. The number in the log line matches the two cubes here.
TEST_F(DataManagerTest, SaveCubeDataInMergeFieldWritesTheThreeArraysAndLogs) {
  DataManager* data = Create();
  data->cubeInMergeFieldLevelOrderArray = {1, 2};
  data->cubeInMergeFieldPositionArray = {{1.f, 0.5f, -2.f}, {0.f, 1.f, 2.f}};
  data->cubeInMergeFieldRotationArray = {{0.f, 90.f, 0.f}, {0.f, 0.f, 0.f}};
  data->SaveCubeDataInMergeField();
  EXPECT_EQ(PlayerPrefsX::GetIntArray("cubeInMergeFieldLevelOrderArray"),
            (std::vector<int>{1, 2}));
  EXPECT_EQ(PlayerPrefsX::GetVector3Array("cubeInMergeFieldPositionArray").size(), 2u);
  EXPECT_EQ(PlayerPrefsX::GetVector3Array("cubeInMergeFieldRotationArray")[0].y, 90.f);
  EXPECT_TRUE(driver.log().Contains("DataSaveCube 2"));
}

// Each value differs from its fresh-install default, so a field that is not saved or not loaded
// shows up as its default instead of passing by chance.
TEST_F(DataManagerTest, EverySavedFieldLoadsBackAsItWasSaved) {
  DataManager* saved = Create();
  saved->addHumanIndex = 4;
  saved->mergeHumanIndex = 3;
  saved->income = 1.3f;
  saved->incomeIndex = 4;
  saved->cubeStackedLevelOrderArray = {2, 3};
  saved->cubeInMergeFieldLevelOrderArray = {6};
  saved->cubeInMergeFieldPositionArray = {{1.f, 0.5f, -2.f}};
  saved->cubeInMergeFieldRotationArray = {{0.f, 45.f, 0.f}};
  saved->rainbowCubeCount = 2;
  saved->bombCubeCount = 1;
  saved->highestOpenedCubeLevel = 7;
  saved->canOpenDoubleGunSideButton = true;
  saved->canOpenCapacitySideButton = true;
  saved->canOpenInfiniteCubeSideButton = true;
  saved->starCapacityCount = 4;
  saved->minCanOpenCubeLevel2 = 3.25f;
  saved->Save();
  // A separate call, since the merge field's arrays have a save of their own beside Save.
  saved->SaveCubeDataInMergeField();

  // A second manager on the same store: this covers the keys and formats of both directions,
  // without the disk.
  const DataManager* loaded = Create();
  EXPECT_EQ(loaded->addHumanIndex, 4);
  EXPECT_EQ(loaded->mergeHumanIndex, 3);
  EXPECT_EQ(loaded->income, 1.3f);
  EXPECT_EQ(loaded->incomeIndex, 4);
  EXPECT_EQ(loaded->cubeStackedLevelOrderArray, (std::vector<int>{2, 3}));
  EXPECT_EQ(loaded->cubeInMergeFieldLevelOrderArray, (std::vector<int>{6}));
  ASSERT_EQ(loaded->cubeInMergeFieldPositionArray.size(), 1u);
  EXPECT_EQ(loaded->cubeInMergeFieldPositionArray[0].z, -2.f);
  ASSERT_EQ(loaded->cubeInMergeFieldRotationArray.size(), 1u);
  EXPECT_EQ(loaded->cubeInMergeFieldRotationArray[0].y, 45.f);
  EXPECT_EQ(loaded->rainbowCubeCount, 2);
  EXPECT_EQ(loaded->bombCubeCount, 1);
  EXPECT_EQ(loaded->highestOpenedCubeLevel, 7);
  EXPECT_TRUE(loaded->canOpenDoubleGunSideButton);
  EXPECT_TRUE(loaded->canOpenCapacitySideButton);
  EXPECT_TRUE(loaded->canOpenInfiniteCubeSideButton);
  EXPECT_EQ(loaded->starCapacityCount, 4);
  EXPECT_EQ(loaded->minCanOpenCubeLevel2, 3.25f);
}

// One expected price: the level is the current one, before the upgrade is bought.
struct CostCase {
  Type type;
  int level;
  int cost;
};

TEST_F(DataManagerTest, GetCostInSinglePrecision) {
  // The addMan rows fit 2.4 x (1 + 2 x L x (L - 1)) + 7, cut to a whole number: level 2 gives 12 +
  // 7 = 19, level 3 gives 31.2 + 7 = 38.2 and so 38. At level 1323 the single-precision product
  // 8395232 plus 7 gives 8395239, while double precision would end at 8395238, so widening the
  // arithmetic changes the price.
  const CostCase cases[] = {
      {Type::addMan, 1, 9},       {Type::addMan, 2, 19},     {Type::addMan, 3, 38},
      {Type::mergeMan, 1, 40},    {Type::mergeMan, 2, 90},   {Type::mergeMan, 3, 190},
      {Type::income, 1, 28},      {Type::income, 2, 84},     {Type::income, 3, 196},
      // 3498013 x 2.4 is 8395231.2 exactly, but 2.4f is a little above 2.4 and the single
      // product rounds up to 8395232.
      {Type::addMan, 1323, 8395239},
  };
  DataManager* data = Create();
  for (const auto& c : cases) {
    // All three indices get the level, so it applies whichever one the type reads.
    data->addHumanIndex = data->mergeHumanIndex = data->incomeIndex = c.level;
    EXPECT_EQ(data->GetCost(c.type), c.cost) << static_cast<int>(c.type) << " L" << c.level;
  }
  // A value that is none of the upgrade types costs 0.
  EXPECT_EQ(data->GetCost(static_cast<Type>(7)), 0);
}

// The state expected after a single call on levels of 1 and an income of 1.
struct LevelCase {
  Type type;
  bool rewarded;
  int addHuman, mergeHuman, incomeIndex;
  float income;
};

TEST_F(DataManagerTest, AddLevelAndAddRewardedLevel) {
  // A plain addMan goes up by one level, a rewarded one by three, from 1 to 4. mergeMan gains one
  // level either way. Income gains a level and 0.1 when plain, and stays as it is when rewarded.
  const LevelCase cases[] = {
      {Type::addMan, false, 2, 1, 1, 1.f},   {Type::mergeMan, false, 1, 2, 1, 1.f},
      {Type::income, false, 1, 1, 2, 1.1f},  {Type::addMan, true, 4, 1, 1, 1.f},
      {Type::mergeMan, true, 1, 2, 1, 1.f},  {Type::income, true, 1, 1, 1, 1.f},
  };
  for (const auto& c : cases) {
    // A new manager for each row. The calls below leave the store untouched, so a row does not
    // start from the levels of the one before.
    DataManager& data = *Create();  // loaded with the fresh-install levels 1, 1, 1
    if (c.rewarded) {
      data.AddRewardedLevel(c.type);
    } else {
      data.AddLevel(c.type);
    }
    EXPECT_EQ(data.addHumanIndex, c.addHuman);
    EXPECT_EQ(data.mergeHumanIndex, c.mergeHuman);
    EXPECT_EQ(data.incomeIndex, c.incomeIndex);
    // An exact comparison works here because 1.f + 0.1f rounds to the same float as 1.1f.
    EXPECT_EQ(data.income, c.income);
  }
}

TEST(DataManagerQuitTest, QuitSavesTheProgressToDisk) {
  // Declared ahead of both drivers, so the folder outlives them and the second one opens what the
  // first one left.
  test_support::TempFolder folder;
  {
    engine::HeadlessDriver driver(folder.path());
    DataManager* data =
        engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
    data->cubeStackedLevelOrderArray = {3, 3, 4};
    data->addHumanIndex = 5;
    // No Save call comes before this: the quit itself has to put the fields into the store and
    // then write the store to disk. The closing brace ends the first engine before the second
    // starts on the same folder.
    driver.engine().Quit();
  }
  engine::HeadlessDriver driver(folder.path());
  EXPECT_EQ(PlayerPrefsX::GetIntArray("cubeStackedLevelOrderArray"), (std::vector<int>{3, 3, 4}));
  EXPECT_EQ(driver.engine().settings().GetInt("addHumanIndex"), 5);
}

}  // namespace

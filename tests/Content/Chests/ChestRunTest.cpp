// Level 1 as the scene builds it, driven by a player whose guns have grown strong, in both
// variants of the final section: the chests of the list (or the platform chest) stand in the
// final rows, bullets open them while the run is held, their gifts join the stack, and the
// level saves what opened so that later levels skip it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Log/Log.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Progress/PlayerPrefsX.h"
#include "Scripts/Progress/SavedKeys.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Runner/RunObject.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Services/FirebaseRemoteConfig.h"
#include "Scripts/Track/Chest.h"
#include "Scripts/Track/FinalSection.h"
#include "tests/Scripts/Flow/GameTestDriver.h"

namespace {

struct Variant {
  const char* what;
  bool morePlatforms;
  std::size_t rows;
};

class ChestRunTest : public ::testing::TestWithParam<Variant> {};

TEST_P(ChestRunTest, AStrongRunOpensTheFirstChestAndTheStackKeepsItsGifts) {
  GameTestDriver game;
  engine::LogCapture log;
  ASSERT_EQ(game.Boot(), 1);
  game.driver.Step(3);
  GeneralControl* control = GeneralControl::Instance();
  ASSERT_NE(control, nullptr);
  FirebaseRemoteConfig* flags = FirebaseRemoteConfig::Instance();
  ASSERT_NE(flags, nullptr);
  flags->isMoreFinalPlatformVersion = GetParam().morePlatforms;
  control->RunnerSection();  // straight to the runner, as the development key does
  game.driver.RunSeconds(1.f);
  ASSERT_EQ(control->sectionType, GeneralControl::SectionType::RunSection);
  const FinalSection* section = FinalSection::Instance();
  ASSERT_NE(section, nullptr);
  ASSERT_TRUE(section->hasSpawnedFinalObtacles);
  EXPECT_EQ(section->finalMultipleObjects.size(), GetParam().rows);
  ASSERT_FALSE(section->spawnedChestlist.empty()) << "a new player meets a chest";
  const Chest& first = *section->spawnedChestlist.front();
  const std::vector<int> gifts = first.giftNormalCubesLevel;
  ASSERT_FALSE(gifts.empty());

  game.driver.PointerDown({0.5f, 0.4f});
  game.driver.Step();
  RunObject* runner = RunObject::Instance();
  ASSERT_NE(runner, nullptr);
  for (const auto& gun : runner->guns) gun->SetGunProperty(20.f, 20.f, 40.f);
  const std::size_t stackedBefore = control->cubeListStacked.size();

  GameManager* manager = GameManager::Instance();
  bool heldWhileOpening = true;
  for (float t = 0.f; t < 90.f && !manager->levelEnd; t += engine::HeadlessDriver::kFrame) {
    game.driver.Step();
    if (log.Contains("OpenChest") && !log.Contains("AfterChest")) heldWhileOpening &= !runner->canMove;
  }
  game.driver.PointerUp({0.5f, 0.4f});
  ASSERT_TRUE(manager->levelEnd) << "the run never ended";
  const int opened = log.Count("AfterChest");
  EXPECT_GE(opened, 1);
  EXPECT_TRUE(heldWhileOpening);
  EXPECT_GE(log.Count("StackGiftNormalCube"), static_cast<int>(gifts.size()));

  // The gifts joined the stack together, in the chest's order, among the cubes of the boxes
  // driven through and the row's reward.
  std::vector<int> stacked;
  for (const auto& cube : control->cubeListStacked) stacked.push_back(cube->level);
  EXPECT_GE(stacked.size(), stackedBefore + gifts.size() + 1);
  EXPECT_TRUE(std::search(stacked.begin(), stacked.end(), gifts.begin(), gifts.end()) != stacked.end());
  const std::vector<int> saved = PlayerPrefsX::GetIntArray("cubeStackedLevelOrderArray", 1, 5);
  EXPECT_EQ(saved, stacked);
  EXPECT_EQ(SavedKeys::Read(SavedKeys::openedChestCount), opened);
  EXPECT_TRUE(SavedKeys::Read(SavedKeys::hasReceivedPlatformChest));
}

INSTANTIATE_TEST_SUITE_P(BothVariants, ChestRunTest,
                         ::testing::Values(Variant{"default", false, 23}, Variant{"morePlatforms", true, 19}),
                         [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.what); });

}  // namespace

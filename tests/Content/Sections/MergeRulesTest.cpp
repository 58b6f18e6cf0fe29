// The merge and supply rules of the section controller, and the panels they open.
#include <gtest/gtest.h>

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Text.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Progress/PlayerPrefsX.h"
#include "tests/Content/Sections/LevelSceneFixture.h"

namespace {

// The helpers use the control pointer that Enter sets, so a test must call Enter before any of
// them. Rules are driven by calling the controller directly, which makes a merge happen at a known
// moment instead of waiting for cubes to touch.
class MergeRulesTest : public LevelSceneFixture {
 protected:
  std::vector<int> FieldLevels() const {
    std::vector<int> levels;
    // An empty handle becomes -1 instead of being skipped, so the result keeps the list's length
    // and order.
    for (const auto& c : control->cubeListInMergeField) levels.push_back(c ? c->level : -1);
    return levels;
  }
  // Returns the last list entry, which is the merged cube only when the merge went through. No
  // frame is stepped here, so what a caller checks right afterwards was done by Merge itself.
  Cube* MergeTwo(int level, float z) {
    Cube* a = FieldCube(level, {-2.f, 0.5f, z});
    Cube* b = FieldCube(level, {2.f, 0.5f, z});
    control->Merge(a, b, level);
    return control->cubeListInMergeField.back().get();
  }
};

TEST_F(MergeRulesTest, AMergeMakesTheNextLevelAtTheMidpointWithTheLongerComboPlusOne) {
  Enter();
  Cube* a = FieldCube(6, {-2.f, 0.5f, 4.f});
  Cube* b = FieldCube(6, {2.f, 0.5f, 8.f});
  // Only one source gets a combo here, so the expected 3 is the longer combo, 2, plus one.
  a->mergeComboIndex = 2;
  control->Merge(a, b, 6);
  ASSERT_EQ(control->cubeListInMergeField.size(), 1u);
  Cube* merged = control->cubeListInMergeField[0].get();
  EXPECT_EQ(merged->level, 7);
  EXPECT_EQ(merged->mergeComboIndex, 3);
  EXPECT_TRUE(merged->isNewMergedCube);
  EXPECT_NEAR(merged->transform().position().z, 6.f, 1e-4f);
  EXPECT_FALSE(a->isMergeable || b->isMergeable);
}

TEST_F(MergeRulesTest, ANewHighestLevelRaisesTheFloorAndArmsThePanelsOnlyWhenItsWholePartRises) {
  Enter([](engine::SettingsStore& store) {
    store.SetInt("highestOpenedCubeLevel", 7);
    store.SetFloat("minCanOpenCubeLevel2", 1.75f);
  });
  MergeTwo(7, 4.f);
  EXPECT_EQ(control->highestOpenedCubeLevel, 8);
  // Going from level 7 to 8 adds 0.25 to the floor: 1.75 becomes 2.0, the whole part goes from 1
  // to 2, and the smallest-cube panel is armed.
  EXPECT_FLOAT_EQ(control->minCanOpenCubeLevel2, 2.f);
  EXPECT_FLOAT_EQ(control->lastMinCanOpenCubeLevel, 1.75f);
  EXPECT_TRUE(control->canOpenMinCanOpenedCubeLevelPanel);
  EXPECT_TRUE(control->canOpenNewCubePanel);

  MergeTwo(8, 8.f);
  EXPECT_FLOAT_EQ(control->minCanOpenCubeLevel2, 2.25f);
  // The floor moved from 2.0 to 2.25, still 2 in whole numbers. The flag was true after the first
  // merge, so the second merge has to clear it, not just leave it alone.
  EXPECT_FALSE(control->canOpenMinCanOpenedCubeLevelPanel);

  const int before = control->highestOpenedCubeLevel;
  MergeTwo(3, 12.f);  // below the highest: nothing rises
  EXPECT_EQ(control->highestOpenedCubeLevel, before);
}

TEST_F(MergeRulesTest, TheSmallestCubeLiftsEveryCubeBelowTheFloor) {
  Enter();
  for (const int level : {1, 2, 3, 4}) FieldCube(level, {-3.f + 2.f * static_cast<float>(level - 1), 0.5f, 6.f});
  // A floor of 3.5 counts as 3: levels 1 and 2 rise to 3, while 3 and 4 stay.
  control->minCanOpenCubeLevel2 = 3.5f;
  control->SetSmallestCube();
  // Sorted because lifting cubes may change their order in the list, which the rule does not fix.
  std::vector<int> levels = FieldLevels();
  std::sort(levels.begin(), levels.end());
  EXPECT_EQ(levels, (std::vector<int>{3, 3, 3, 4}));
}

TEST_F(MergeRulesTest, ASmallestCubeRewardTakenAfterTheMergeSectionIsKeptAndDoesNotMerge) {
  Enter();
  FieldCube(1, {-2.f, 0.5f, 6.f});
  FieldCube(1, {2.f, 0.5f, 6.f});
  game.driver.Step();
  BeginUpgradeSection();
  // Confirms the section has already saved the old levels, so the later {2, 2} can only come from
  // a second save after the reward.
  ASSERT_EQ(PlayerPrefsX::GetIntArray("cubeInMergeFieldLevelOrderArray"), (std::vector<int>{1, 1}));
  control->minCanOpenCubeLevel2 = 2.f;
  control->SetSmallestCube();
  game.driver.Step(2);
  EXPECT_EQ(PlayerPrefsX::GetIntArray("cubeInMergeFieldLevelOrderArray"), (std::vector<int>{2, 2}));
  // The two cubes have equal levels, so this flag is what keeps them from joining once merging is
  // over.
  for (const auto& cube : control->cubeListInMergeField) EXPECT_FALSE(cube->isMergeable);
}

TEST_F(MergeRulesTest, TwoTopLevelCubesStayAsTheyAre) {
  Enter();
  Cube* a = FieldCube(50, {-2.f, 0.5f, 6.f});
  Cube* b = FieldCube(50, {2.f, 0.5f, 6.f});
  // Set by hand so that the last check can tell an untouched cube from one whose flag Merge
  // cleared.
  a->isMergeable = b->isMergeable = true;
  control->Merge(a, b, 50);
  EXPECT_EQ(control->cubeListInMergeField.size(), 2u);
  EXPECT_TRUE(a->isMergeable && b->isMergeable);
}

TEST_F(MergeRulesTest, TheNewCubePanelOpensAfterItsCountdownAndItsButtonsWork) {
  Enter([](engine::SettingsStore& store) {
    store.SetInt("highestOpenedCubeLevel", 7);
    store.SetFloat("minCanOpenCubeLevel2", 1.75f);
  });
  const CanvasManager* canvas = CanvasManager::Instance();
  MergeTwo(7, 4.f);
  game.driver.RunSeconds(2.f);
  EXPECT_FALSE(canvas->newCubePanel->activeSelf());
  game.driver.RunSeconds(0.5f);
  ASSERT_TRUE(canvas->newCubePanel->activeSelf());
  // Level 8 carries 2^8 = 256.
  EXPECT_EQ(canvas->newCubePanel->transform().Find("CubeObj1/Label")->gameObject().GetComponent<engine::Text>()->text,
            "256");

  // The decline button appears 2.25 s after the panel, and leads to the smallest-cube panel.
  game.driver.RunSeconds(2.5f);
  game.driver.Tap(controls["newCubeDecline"]);
  game.driver.RunSeconds(1.5f);
  EXPECT_FALSE(canvas->newCubePanel->activeSelf());
  ASSERT_TRUE(canvas->minCanOpenCubePanel->activeSelf());
  // The text shows the number of the floor's whole level: 2.0 gives level 2, so 2^2 = 4.
  EXPECT_EQ(canvas->minCanOpenCubePanel->transform().Find("InfoText")->gameObject().GetComponent<engine::Text>()->text,
            "The smallest cube in the game is now 4");
  // Added last and below the floor of 2, so it is the entry at the back of the list that accepting
  // must lift from 1 to 2.
  FieldCube(1, {0.f, 0.5f, 10.f});
  game.driver.Tap(controls["smallestCubeAccept"]);
  game.driver.RunSeconds(0.5f);
  EXPECT_FALSE(canvas->minCanOpenCubePanel->activeSelf());
  EXPECT_EQ(FieldLevels().back(), 2);

  // A later new level: taking the reward stacks the offered special cubes.
  MergeTwo(8, 8.f);
  game.driver.RunSeconds(3.f);
  ASSERT_TRUE(canvas->newCubePanel->activeSelf());
  // Both kinds are summed, so the check holds whichever kind of special cube the panel offers.
  const std::size_t special = control->cubeListRainbow.size() + control->cubeListBomb.size();
  game.driver.Tap(controls["newCubeAccept"]);
  game.driver.RunSeconds(0.5f);
  EXPECT_GT(control->cubeListRainbow.size() + control->cubeListBomb.size(), special);
  EXPECT_FALSE(canvas->newCubePanel->activeSelf());
  EXPECT_TRUE(GameManager::Instance()->hasWatchedRewardedAd);
}

TEST_F(MergeRulesTest, QuittingInTheMergeSectionKeepsTheStack) {
  Enter();
  game.driver.engine().Quit();
  EXPECT_EQ(PlayerPrefsX::GetIntArray("cubeStackedLevelOrderArray", 1, 5).size(), 5u);
}

TEST_F(MergeRulesTest, QuittingWhileTheSavedCubesAreStillBeingCreatedLosesNone) {
  const std::vector<int> stack(20, 2);
  PlayerPrefsX::SetIntArray("cubeStackedLevelOrderArray", stack);
  // Boots directly because Enter would step three more frames and let more of the stack be
  // created. The control member stays null here, hence the Instance call below.
  ASSERT_EQ(game.Boot(), 1);  // the level's first frame: 8 of the 20 exist
  // Guards the premise: with all 20 cubes present, quitting would not exercise a half-built stack.
  ASSERT_LT(GeneralControl::Instance()->cubeListStacked.size(), stack.size());
  game.driver.engine().Quit();
  EXPECT_EQ(PlayerPrefsX::GetIntArray("cubeStackedLevelOrderArray"), stack);
}

TEST_F(MergeRulesTest, QuittingAStartedRunSavesAnEmptyStack) {
  Enter();
  control->RunnerSection();
  game.driver.RunSeconds(0.5f);
  game.driver.engine().Quit();
  // The 1 and 5 are the fallback value and length for a missing key, so an empty result means an
  // empty array was really saved.
  EXPECT_TRUE(PlayerPrefsX::GetIntArray("cubeStackedLevelOrderArray", 1, 5).empty());
}

TEST_F(MergeRulesTest, LosingTheLevelSavesAnEmptyStack) {
  Enter();
  // No frame runs between this call and the check, so the save must happen inside GameEnd.
  GameManager::Instance()->GameEnd(false);
  EXPECT_TRUE(PlayerPrefsX::GetIntArray("cubeStackedLevelOrderArray", 1, 5).empty());
}

}  // namespace

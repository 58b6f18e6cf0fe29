/*
 * Exercises the level's control object from saved data through merging and upgrading to the run.
 * Saved values are written in the callback handed to Enter, which puts them in place before the
 * level reads them. After that the tests act mostly as a player would, with taps, drags and keys
 * at published points, and read back the lists, the held cube, the section and the launch point.
 * Input takes effect as the driver steps, so steps or a wait come between an action and its check.
 * Sections must be entered in order before their rules can be tested.
 */
#include "Scripts/Sections/GeneralControl.h"

#include <gtest/gtest.h>

#include "Engine/Core/Time.h"
#include "Engine/Physics/Rigidbody.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/LevelManager.h"
#include "Scripts/Progress/PlayerPrefsX.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Upgrade/GunManager.h"
#include "Scripts/Upgrade/UpgradeField.h"
#include "tests/Content/Sections/LevelSceneFixture.h"

namespace {

using Section = GeneralControl::SectionType;

class GeneralControlTest : public LevelSceneFixture {};

// With nothing left to shoot, the level goes straight to upgrading. Levels, positions and
// rotations are parallel arrays matched by index, so the skipped middle entry must not shift the
// others.
TEST_F(GeneralControlTest, AnEmptySavedStackStartsInTheUpgradeSectionWithTheFieldRestored) {
  Enter([](engine::SettingsStore&) {
    // An empty array is a real saved state, different from a plain Enter(), after which the tests
    // below count five stacked cubes.
    PlayerPrefsX::SetIntArray("cubeStackedLevelOrderArray", std::vector<int>{});
    PlayerPrefsX::SetIntArray("cubeInMergeFieldLevelOrderArray", std::vector<int>{3, 0, 5});
    const std::vector<engine::Vector3> positions{{-2.f, 0.5f, 2.f}, {0.f, 0.5f, 2.f}, {2.f, 0.5f, 2.f}};
    PlayerPrefsX::SetVector3Array("cubeInMergeFieldPositionArray", positions);
    PlayerPrefsX::SetVector3Array("cubeInMergeFieldRotationArray", std::vector<engine::Vector3>(3));
  });
  EXPECT_EQ(control->sectionType, Section::UpgradeSection);
  ASSERT_EQ(control->cubeListInMergeField.size(), 2u);  // the level 0 entry is skipped
  EXPECT_EQ(control->cubeListInMergeField[0]->level, 3);
  EXPECT_EQ(control->cubeListInMergeField[1]->level, 5);
  // No cube waits at the launch point, because the stack that would supply it is empty.
  EXPECT_FALSE(control->currentCubeObj);
}

// Cube levels run from 1 to 50. From the stack 0, 51 and -4 are dropped while 2 and 50 stay in
// order; the highest level of 60 is cut down to 50.
TEST_F(GeneralControlTest, SavedValuesOutOfRangeAreSkippedOrClampedNeverUsedAsIndices) {
  Enter([](engine::SettingsStore& store) {
    PlayerPrefsX::SetIntArray("cubeStackedLevelOrderArray", std::vector<int>{0, 2, 51, -4, 50});
    PlayerPrefsX::SetIntArray("cubeInMergeFieldLevelOrderArray", std::vector<int>{4, 77, 6});
    PlayerPrefsX::SetVector3Array("cubeInMergeFieldPositionArray", std::vector<engine::Vector3>(3));
    // One rotation against three levels and positions: the shortest array decides, so just the
    // level 4 cube is restored and the 77 is not reached.
    PlayerPrefsX::SetVector3Array("cubeInMergeFieldRotationArray", std::vector<engine::Vector3>(1));
    store.SetInt("highestOpenedCubeLevel", 60);
  });
  ASSERT_EQ(control->cubeListStacked.size(), 2u);
  EXPECT_EQ(control->cubeListStacked[0]->level, 2);
  EXPECT_EQ(control->cubeListStacked[1]->level, 50);
  ASSERT_EQ(control->cubeListInMergeField.size(), 1u);  // only as many as the shortest array
  EXPECT_EQ(control->cubeListInMergeField[0]->level, 4);
  EXPECT_EQ(control->highestOpenedCubeLevel, 50);
  // The player's data is changed silently on screen, so both repairs must leave a line in the log.
  EXPECT_TRUE(game.driver.log().Contains("skipped a stacked cube of level 51"));
  EXPECT_TRUE(game.driver.log().Contains("merge field arrays differ in length"));
}

// Where the press began decides what the whole gesture means, even after the pointer has left the
// button.
TEST_F(GeneralControlTest, APressThatBeginsOnAButtonNeitherDragsNorShoots) {
  Enter();
  const float x = control->cubeSpawnPoint->position().x;
  game.driver.PointerDown(controls["bombButton"]);
  game.driver.Step();
  // Moves well off the button and is released there, a gesture that would drag and shoot had it
  // begun on open screen.
  game.driver.PointerMove({0.9f, 0.6f});
  game.driver.Step();
  game.driver.PointerUp({0.9f, 0.6f});
  game.driver.Step(2);
  // Compared exactly, since the launch point must not have moved at all. The five stacked cubes
  // and the empty field show that no shot was fired.
  EXPECT_EQ(control->cubeSpawnPoint->position().x, x);
  EXPECT_EQ(control->cubeListStacked.size(), 5u);
  EXPECT_TRUE(control->cubeListInMergeField.empty());
}

// A full screen width is worth 21.6 units, so half of it is 10.8. The launch point starts at x = 0
// and moves by the pointer's travel.
TEST_F(GeneralControlTest, AHalfScreenDragMovesTheLaunchPointTenPointEightUnitsWithinTheLimits) {
  Enter();
  const engine::Vector2 start = controls["shoot"];
  // Pressing left of the usual point shows that the place of the press itself does not count, just
  // the movement after it.
  game.driver.PointerDown({start.x - 0.2f, start.y});
  game.driver.Step();
  game.driver.PointerMove({start.x - 0.1f, start.y});
  game.driver.Step();
  // 0.1 of the screen: 2.16 units.
  EXPECT_NEAR(control->cubeSpawnPoint->position().x, 2.16f, 1e-4f);
  // The held cube has to travel with the launch point, or the shot would leave from another place
  // than the one shown.
  EXPECT_NEAR(control->currentCubeObj->transform().position().x, 2.16f, 1e-4f);
  // From 0.1 left of the start to 0.4 right of it is half a screen: 2.16 + 10.8 = 12.96, which
  // lies beyond the limit point, so the position stops there.
  game.driver.PointerMove({start.x + 0.4f, start.y});  // a further half screen would be 12.96
  game.driver.Step();
  EXPECT_FLOAT_EQ(control->cubeSpawnPoint->position().x, control->cubeLimitPoint1->position().x);
  // Drags all the way back to the left edge to reach the opposite limit.
  game.driver.PointerMove({0.f, start.y});
  game.driver.Step();
  EXPECT_FLOAT_EQ(control->cubeSpawnPoint->position().x, control->cubeLimitPoint2->position().x);
}

// Follows one boost from start to end: a free shot, a rainbow shot, and the return to the ordinary
// stack.
TEST_F(GeneralControlTest, DuringTheBoostShotsAreFreeUntilItEndsButSpecialCubesStillLeaveTheirLists) {
  Enter([](engine::SettingsStore& store) { store.SetInt("rainbowCubeCount", 1); });
  control->SetActiveInfiniteCubeBoost(true);
  game.driver.Step();
  // The cube held during the boost is a copy that is not in the stack, which is why shooting it
  // leaves all five stacked cubes in place.
  Cube* freeCopy = control->currentCubeObj.get();
  ASSERT_NE(freeCopy, nullptr);
  EXPECT_EQ(std::count_if(control->cubeListStacked.begin(), control->cubeListStacked.end(),
                          [&](const auto& c) { return c.get() == freeCopy; }), 0);
  game.driver.Tap(controls["shoot"]);
  // Longer than the 0.3 s pause after a shot, so the next cube is already held.
  game.driver.RunSeconds(0.6f);
  EXPECT_EQ(control->cubeListStacked.size(), 5u);
  EXPECT_EQ(control->cubeListInMergeField.size(), 1u);

  // A rainbow cube shot during the boost is gone from its list, so it cannot be taken twice.
  game.driver.Tap(controls["rainbowButton"]);
  ASSERT_TRUE(control->currentCubeObj && control->currentCubeObj->isRainbowCube);
  game.driver.Tap(controls["shoot"]);
  game.driver.RunSeconds(0.6f);
  EXPECT_TRUE(control->cubeListRainbow.empty());
  // The single rainbow cube has been spent, so a second tap must not bring it up again.
  game.driver.Tap(controls["rainbowButton"]);
  EXPECT_FALSE(control->currentCubeObj && control->currentCubeObj->isRainbowCube);

  // Outlasts the boost. The copy held at that moment stays usable, so one more shot is needed
  // before the stack's front cube appears.
  game.driver.RunSeconds(15.f);
  EXPECT_FALSE(control->isActiveInfiniteCubeBoost);
  game.driver.Tap(controls["shoot"]);
  game.driver.RunSeconds(0.6f);  // the last free copy; then the stack's own cube
  EXPECT_EQ(control->currentCubeObj.get(), control->cubeListStacked.front().get());
}

// The boost can be switched on in any section, but the launch point belongs to merging: the flag
// is set while no cube is brought up.
TEST_F(GeneralControlTest, TheBoostKeyAfterTheMergeSectionHoldsNoCubeOverTheField) {
  Enter();
  BeginUpgradeSection();
  game.driver.PressKey(engine::KeyCode::I);
  game.driver.Step();
  EXPECT_TRUE(control->isActiveInfiniteCubeBoost);
  EXPECT_FALSE(control->currentCubeObj);
}

// A shot schedules the next cube for 0.3 s later. A bomb chosen in between is held at first and
// then replaced when that moment comes, and it must be put away properly.
TEST_F(GeneralControlTest, ASpecialCubeTakenRightAfterAShotLeavesNoFrozenCubeBehind) {
  Enter([](engine::SettingsStore& store) { store.SetInt("bombCubeCount", 1); });
  game.driver.Tap(controls["shoot"]);
  game.driver.Tap(controls["bombButton"]);  // inside the 0.3 s before the next cube
  Cube* bomb = control->cubeListBomb.front().get();
  ASSERT_EQ(control->currentCubeObj.get(), bomb);
  // Passes the 0.3 s mark, after which the stack's front cube is the one held.
  game.driver.RunSeconds(0.4f);
  EXPECT_EQ(control->currentCubeObj.get(), control->cubeListStacked.front().get());
  EXPECT_FALSE(bomb->gameObject().activeSelf());  // back in its list, not hanging at the launch point
  // The bomb was taken up but not shot, so it still counts as owned.
  EXPECT_EQ(control->cubeListBomb.size(), 1u);
}

// An empty rainbow list must leave the held cube both selected and visible; putting it away before
// looking at the list would leave the launch point bare.
TEST_F(GeneralControlTest, TheRainbowButtonWithoutRainbowCubesKeepsTheHeldCube) {
  Enter();
  Cube* held = control->currentCubeObj.get();
  game.driver.Tap(controls["rainbowButton"]);
  EXPECT_EQ(control->currentCubeObj.get(), held);
  EXPECT_TRUE(held->gameObject().activeSelf());
}

// The fixed step is a global engine setting and not part of the scene, so a restart keeps it
// unless the control sets it back.
TEST_F(GeneralControlTest, TheFixedStepOfAFastGunDoesNotOutliveItsScene) {
  Enter();
  // 0.0075 is the step that belongs to a fire rate of 200 in the next test.
  engine::Time::SetFixedDeltaTime(0.0075f);
  LevelManager::Instance()->Restart();
  game.driver.Step(2);
  EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), GeneralControl::kDefaultFixedStep);
}

// A faster gun needs a finer physics step: a rate of 10 gives 0.025 s, 50 gives 0.02 s and 200
// gives 0.0075 s.
TEST_F(GeneralControlTest, TheRunnersGunSetsThePhysicsStep) {
  Enter();
  control->RunnerSection();
  game.driver.RunSeconds(1.2f);  // past the transition
  ASSERT_EQ(control->sectionType, Section::RunSection);
  ASSERT_TRUE(control->runGun);
  game.driver.Tap(controls["shoot"]);  // the first touch starts the run
  ASSERT_TRUE(control->startRun);
  const struct {
    float fireRate, step;
  } cases[] = {{200.f, 0.0075f}, {10.f, 0.025f}, {50.f, 0.02f}};
  // The rate is written straight to the gun, and one step is enough for it to take effect. The
  // cases go down and then up in rate, so the step must be able to grow again as well as shrink.
  for (const auto& c : cases) {
    control->runGun->fireRate = c.fireRate;
    game.driver.Step();
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), c.step) << c.fireRate;
  }
}

// One cube goes through the outcomes in turn, each starting from where the last one left it:
// refused by the ground, kept over the sky, laid on an upgrade field, taken back to the merge
// field.
TEST_F(GeneralControlTest, CarriedCubesReturnFromTheGroundStayCarriedOffItAndTheStartButtonFollowsTheFields) {
  Enter();
  Cube* cube = FieldCube(4, {0.f, 0.5f, 2.f});
  BeginUpgradeSection();
  // Read once the upgrade section is running, so it is the position the cube is really picked up
  // from. Pointer positions for it have to come from that section's view too.
  const engine::Vector3 picked = cube->transform().position();
  const engine::Vector2 start = ViewportOf(picked);
  const engine::Vector2 ground = ViewportOf({-8.f, 0.f, -14.f});  // ground beside the fields

  // Released on plain ground: back to where it was picked up.
  game.driver.PointerDown(start);
  game.driver.Step();
  game.driver.PointerMove(ground);
  game.driver.Step();
  game.driver.PointerUp(ground);
  game.driver.RunSeconds(0.5f);
  EXPECT_FALSE(control->keepedCube);
  // The tolerance leaves room for the cube to settle under physics after it is put back.
  EXPECT_NEAR(cube->transform().position().x, picked.x, 0.2f);
  EXPECT_NEAR(cube->transform().position().z, picked.z, 0.2f);

  // Released where no ground is under the pointer (the sky): still carried.
  game.driver.PointerDown(ViewportOf(cube->transform().position()));
  game.driver.Step();
  game.driver.PointerUp({0.5f, 0.99f});
  game.driver.Step(2);
  EXPECT_EQ(control->keepedCube.get(), cube);
  // The cube is still being carried, so this press need not be on it; releasing over the field is
  // what lays it down.
  game.driver.PointerDown(controls["damageField"]);
  game.driver.Step();
  game.driver.PointerUp(controls["damageField"]);
  game.driver.Step(2);
  GunManager* guns = GunManager::Instance();
  EXPECT_EQ(guns->damageUpgradeField->currentCube.get(), cube);
  // One occupied field is enough for the run to be offered.
  EXPECT_TRUE(CanvasManager::Instance()->startRunButton->gameObject().activeSelf());

  // Back into the merge field: the button goes again.
  game.driver.RunSeconds(0.5f);
  // The position is read again because the cube now rests on the damage field.
  game.driver.PointerDown(ViewportOf(cube->transform().position()));
  game.driver.Step();
  game.driver.PointerMove(controls["mergeFieldMiddle"]);
  game.driver.Step();
  game.driver.PointerUp(controls["mergeFieldMiddle"]);
  game.driver.Step(2);
  // Picking the cube up and laying it elsewhere must clear the field's own reference; with no
  // field occupied the run is no longer offered.
  EXPECT_FALSE(guns->damageUpgradeField->currentCube);
  EXPECT_FALSE(CanvasManager::Instance()->startRunButton->gameObject().activeSelf());
}

}  // namespace

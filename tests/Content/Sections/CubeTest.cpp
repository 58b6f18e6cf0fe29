/*
 * Lays cubes in the merge field of a running level, sets them moving or calls their methods, and
 * reads the outcome from the cubes and from the control's lists. Each test enters the level first,
 * and where a cube has to have started before it is used, a driver step follows its creation. The
 * control's merge field list is the shared state: a cube left in it can be a partner for the next
 * one, so tests that loop over contact or jump cases empty it between rounds. Waits are in
 * simulated seconds, chosen to fall on either side of the moment under test.
 */
#include "Scripts/Cubes/Cube.h"

#include <gtest/gtest.h>

#include "Engine/Core/GameObject.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/UI/Text.h"
#include "Scripts/Services/FirebaseRemoteConfig.h"
#include "Scripts/Upgrade/GunManager.h"
#include "Scripts/Upgrade/UpgradeField.h"
#include "tests/Content/Sections/LevelSceneFixture.h"

namespace {

class CubeTest : public LevelSceneFixture {
 protected:
  int CountInField(int level) const {
    return static_cast<int>(std::count_if(control->cubeListInMergeField.begin(), control->cubeListInMergeField.end(),
                                          [&](const auto& c) { return c && c->level == level; }));
  }
};

// Two cubes pushed together and what must be left: one cube of mergedLevel, or both cubes when it
// is 0.
struct ContactCase {
  const char* name;
  int levelA, levelB;  // 0 = rainbow, -1 = bomb
  int mergedLevel;     // 0: no merge
};

// Equal levels give the next level (5 and 5 make 6), and a rainbow cube acts as its partner's
// equal (0 and 9 make 10). Level 50 is the top, so two of them stay apart.
TEST_F(CubeTest, TouchingCubesMergeOnceByTheContactRules) {
  const ContactCase cases[] = {
      {"equal levels", 5, 5, 6},
      {"rainbow with a level 9", 0, 9, 10},
      {"other levels", 5, 6, 0},
      {"top level", 50, 50, 0},
  };
  Enter();
  for (const auto& c : cases) {
    // Starts from an empty list so that the sizes checked below count this pair alone.
    control->cubeListInMergeField.clear();
    Cube* a = FieldCube(c.levelA, {-3.f, 0.5f, 6.f});
    Cube* b = FieldCube(c.levelB, {-1.8f, 0.5f, 6.f});
    game.driver.Step();  // both start, mergeable
    // The centres are 1.2 units apart. At 8 units/s for 0.4 s the cube could cover 3.2, so the two
    // are sure to meet.
    a->body()->SetVelocity({8.f, 0.f, 0.f});
    game.driver.RunSeconds(0.4f);
    if (c.mergedLevel == 0) {
      EXPECT_EQ(control->cubeListInMergeField.size(), 2u) << c.name;
      EXPECT_TRUE(a->isMergeable && b->isMergeable) << c.name;
    } else {
      // One contact concerns both cubes. If each of them carried out the merge, more than one cube
      // would be left here.
      ASSERT_EQ(control->cubeListInMergeField.size(), 1u) << c.name;
      EXPECT_EQ(control->cubeListInMergeField[0]->level, c.mergedLevel) << c.name;
    }
    // The step lets the destroyed cubes go before the next pair is laid at the same two positions.
    for (auto& cube : control->cubeListInMergeField) engine::Destroy(&cube->gameObject());
    game.driver.Step();
  }
}

// The bomb is copied straight from its prefab and is not entered in the merge field list, so the
// expected size of 1 is the rainbow cube alone.
TEST_F(CubeTest, ARainbowCubeTouchingABombDoesNothing) {
  Enter();
  Cube* rainbow = FieldCube(0, {-3.f, 0.5f, 6.f});
  engine::GameObject* bombCopy = engine::Instantiate(&control->bombCubePrefab->gameObject());
  bombCopy->transform().SetPosition({-1.8f, 0.5f, 6.f});
  Cube* bomb = bombCopy->GetComponent<Cube>();
  game.driver.Step();
  // Set by hand after the starting step, so that a missing merge comes from the bomb rule and not
  // from a bomb that was not mergeable yet.
  bomb->isMergeable = true;
  rainbow->body()->SetVelocity({8.f, 0.f, 0.f});
  game.driver.RunSeconds(0.4f);
  EXPECT_EQ(control->cubeListInMergeField.size(), 1u);
  EXPECT_TRUE(rainbow->isMergeable);
}

struct JumpCase {
  bool more, less;
  float radius;
};

// The plain radius is 4.75; one flag adds 1.5 and the other takes 1.5 off. With both set the
// smaller radius wins, as the last case shows.
TEST_F(CubeTest, TheJumpRadiusFollowsTheFlagsAndALonelyCubeJumpsStraightUp) {
  Enter();
  const JumpCase cases[] = {{false, false, 4.75f}, {true, false, 6.25f}, {false, true, 3.25f}, {true, true, 3.25f}};
  // The boot scene's holder: a second one would put itself away at the end of the frame.
  FirebaseRemoteConfig* flags = FirebaseRemoteConfig::Instance();
  ASSERT_NE(flags, nullptr);
  for (const auto& c : cases) {
    flags->isMoreCubeJumpField = c.more;
    flags->isLessCubeJumpField = c.less;
    Cube* cube = FieldCube(7, {3.f, 0.5f, 10.f});
    game.driver.Step();
    cube->Jump();
    EXPECT_FLOAT_EQ(cube->jumpFieldRadius, c.radius);
    EXPECT_FALSE(cube->hasMergeableCubeNearby);
    // Without a partner the cube goes up at 20 units/s. The sideways speeds are checked by their
    // bound of 2 and not by an exact value.
    EXPECT_FLOAT_EQ(cube->jumpSpeedY, 20.f);
    EXPECT_LE(std::abs(cube->jumpSpeedX), 2.f);
    EXPECT_LE(std::abs(cube->jumpSpeedZ), 2.f);
    // The next cube has the same level and place. If this one stayed, it would be found as a
    // partner and the jump would no longer be a lonely one.
    control->cubeListInMergeField.clear();
    engine::DestroyImmediate(&cube->gameObject());
  }
  // The last case left both flags true, which would give 3.25. The 4.75 below therefore shows that
  // nothing is read from the old holder.
  FirebaseRemoteConfig::instance = nullptr;
  // Without the flag holder (a level entered without the boot scene) every flag reads false.
  Cube* cube = FieldCube(7, {3.f, 0.5f, 10.f});
  game.driver.Step();
  cube->Jump();
  EXPECT_FLOAT_EQ(cube->jumpFieldRadius, 4.75f);
}

TEST_F(CubeTest, AJumpLandsOnItsPartner) {
  Enter();
  Cube* partner = FieldCube(6, {2.f, 0.5f, 8.f});
  Cube* jumper = FieldCube(6, {-1.f, 0.5f, 6.f});
  game.driver.Step();
  jumper->Jump();
  ASSERT_TRUE(jumper->hasMergeableCubeNearby);
  EXPECT_EQ(jumper->mergeableCubeNearby.get(), partner);
  EXPECT_NEAR(jumper->jumpSpeedX, 3.f / 1.3f, 1e-4f);
  EXPECT_NEAR(jumper->jumpSpeedZ, 2.f / 1.3f, 1e-4f);
}

// The countdown is bracketed: the bomb must still exist about 1.85 s after the shot and be gone at
// about 2.05 s. Cubes are then compared by the upward speed the blast gave them.
TEST_F(CubeTest, ABombGoesOffTwoSecondsAfterItsShotAndThrowsNearerCubesHigher) {
  Enter([](engine::SettingsStore& store) { store.SetInt("bombCubeCount", 1); });
  game.driver.Tap(controls["bombButton"]);
  // Held as a Ref and not as a plain pointer, because the test goes on asking about the bomb after
  // it has been destroyed.
  engine::Ref<Cube> bomb = control->currentCubeObj;
  ASSERT_TRUE(bomb && bomb->isBombCube);
  game.driver.Tap(controls["shoot"]);
  game.driver.RunSeconds(1.f);  // it has hit the far wall and lies there
  ASSERT_TRUE(bomb);
  // The other cubes are placed relative to the spot where the bomb came to rest, which keeps their
  // distances the same wherever the shot ends.
  const engine::Vector3 at = bomb->transform().position();
  // Inside the field, on the ground, around where it lies.
  engine::Ref<Cube> near = FieldCube(3, {at.x + 1.5f, 0.5f, at.z - 1.f});
  // Measured along the ground, near is about 1.8 units from the bomb, far about 3.9 and the
  // outside one about 8.1.
  engine::Ref<Cube> far = FieldCube(3, {at.x - 3.f, 0.5f, at.z - 2.5f});
  engine::Ref<Cube> outside = FieldCube(3, {at.x + 1.f, 0.5f, at.z - 8.f});
  game.driver.RunSeconds(0.85f);
  ASSERT_TRUE(bomb);  // still counting down, whatever it touched
  game.driver.RunSeconds(0.2f);
  EXPECT_FALSE(bomb);
  EXPECT_TRUE(control->cubeListBomb.empty());
  ASSERT_TRUE(near && far && outside);  // thrown, not destroyed
  // The throw weakens with distance yet is still above 10 units/s for the far cube, while the one
  // out of reach hardly moves.
  EXPECT_GT(near->body()->velocity().y, far->body()->velocity().y);
  EXPECT_GT(far->body()->velocity().y, 10.f);
  EXPECT_LT(std::abs(outside->body()->velocity().y), 1.f);

  // The walls and the lid keep the 45 units/s shot and the throw inside the field.
  game.driver.RunSeconds(3.f);
  // A cube pushed through a wall, the ground or the lid would be outside these bounds after three
  // more seconds.
  for (const auto& cube : control->cubeListInMergeField) {
    const engine::Vector3 p = cube->transform().position();
    EXPECT_LE(std::abs(p.x), 5.f);
    EXPECT_GE(p.z, -5.5f);
    EXPECT_LE(p.z, 14.f);
    EXPECT_GT(p.y, 0.f);
    EXPECT_LT(p.y, 10.f);
  }
}

// The second cube must return to (2, 2), where it lay when KeepForUpgrade was called, and the
// first must keep its place on the field.
TEST_F(CubeTest, ACubeDroppedOnAnOccupiedFieldGoesBackToWhereItWasPickedUp) {
  Enter();
  Cube* first = FieldCube(4, {0.f, 0.5f, 2.f});
  Cube* second = FieldCube(5, {2.f, 0.5f, 2.f});
  BeginUpgradeSection();
  UpgradeField* field = GunManager::Instance()->fireRangeUpgradeField.get();
  first->KeepForUpgrade();
  first->DropCube(Cube::DropPlaceType::UpgradeField, field, {});
  ASSERT_EQ(field->currentCube.get(), first);
  second->KeepForUpgrade();
  // Moves the cube over the field first, so that its end position shows a real return and not a
  // cube that had stayed where it was.
  second->MoveForUpgrade(field->transform().position());
  second->DropCube(Cube::DropPlaceType::UpgradeField, field, {});
  game.driver.RunSeconds(0.5f);
  EXPECT_EQ(field->currentCube.get(), first);
  EXPECT_NEAR(second->transform().position().x, 2.f, 0.2f);
  EXPECT_NEAR(second->transform().position().z, 2.f, 0.2f);
}

// The label is due at 1.75 s: there must be none at 1.7 s and one at 1.8 s. A combo of two passes
// the same moment without a label.
TEST_F(CubeTest, AComboOfThreeShowsItsWordAfterOneAndThreeQuarterSeconds) {
  Enter();
  const struct {
    int combo;
    bool shown;
  } cases[] = {{3, true}, {2, false}};
  for (const auto& c : cases) {
    Cube* cube = FieldCube(8, {-3.f, 0.5f, 10.f});
    cube->OnNewMerged();
    // Set after OnNewMerged, which works because the combo is looked at when the wait ends and not
    // when it begins.
    cube->mergeComboIndex = c.combo;
    game.driver.RunSeconds(1.7f);
    EXPECT_EQ(engine::GameObject::Find("ComboText(Clone)"), nullptr);
    game.driver.RunSeconds(0.1f);
    engine::GameObject* label = engine::GameObject::Find("ComboText(Clone)");
    EXPECT_EQ(label != nullptr, c.shown) << c.combo;
    if (label) {
      // The label holds several texts; the word is in the second one found.
      EXPECT_EQ(label->GetComponentsInChildren<engine::Text>()[1]->text, "3X COMBO");
    }
    // Needed before the next case, which begins by expecting that no label exists.
    game.driver.RunSeconds(1.5f);  // the label floats off and goes
  }
}

}  // namespace

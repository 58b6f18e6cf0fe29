/*
 * Checks a shootable box that carries a cube: how damage fills its stars, what a filled star does
 * to the cube, and how the cube reaches the player. The target figures and the capacity clamp are
 * tested as plain static calls. The rest places a box in a scene, lets it settle, then calls
 * OnHitByBullet, DropFromObstacle or StackCube directly. Settings such as the highest merge level,
 * damagePerSecond and the template's flags go in before the box settles, because its cube and
 * targets come from them.
 */
#include "Scripts/Cubes/CubeSpawner.h"

#include <gtest/gtest.h>

#include "Engine/Physics/Collider.h"
#include "Scripts/Track/FinalMultipleObject.h"
#include "Scripts/Track/FinalSection.h"
#include "tests/Scripts/Track/TrackFixture.h"

namespace {

// The four targets of a row lie half of D apart. In the low range the factors m are 4, 4.5, 5 and
// 5.5: for D = 10, 40 - 2.75 * 100 / 25 = 29. The middle row fits 1.25 * 100 - 100^2 / 450 =
// 102.7778, and with easy's 350 it is 125 - 28.5714 = 96.4286. In the high range b starts at 0.25,
// so 1000 gives 250.
TEST(CubeSpawnerTargetsTest, StarTargetsFollowTheRunsDamagePerSecondAndTheFlags) {
  struct Case {
    float damage;
    bool easy, hard;
    std::array<float, 4> targets;
  } const cases[] = {
      {10.f, false, false, {29.f, 34.f, 39.f, 44.f}},            // low range: m*D - 2.75*D^2/25
      {25.f, false, false, {31.25f, 43.75f, 56.25f, 68.75f}},     // the low range's last value
      {100.f, false, false, {102.7778f, 152.7778f, 202.7778f, 252.7778f}},
      {1000.f, false, false, {250.f, 750.f, 1250.f, 1750.f}},     // high range: b*D
      {10.f, true, false, {26.25f, 31.25f, 36.25f, 41.25f}},      // easy: divisor 20
      {10.f, false, true, {30.8333f, 35.8333f, 40.8333f, 45.8333f}},  // hard: divisor 30
      {10.f, true, true, {30.8333f, 35.8333f, 40.8333f, 45.8333f}},   // both flags: hard wins
      {100.f, true, false, {96.4286f, 146.4286f, 196.4286f, 246.4286f}},  // easy middle: D^2/350
      {400.f, true, false, {100.f, 300.f, 500.f, 700.f}},         // easy's high range starts at 350
  };
  for (const Case& c : cases) {
    const auto got = CubeSpawner::UpgradeTargetsFor(c.damage, c.easy, c.hard);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(got[i], c.targets[i], 1e-3f) << "D " << c.damage << " easy " << c.easy << " hard " << c.hard
                                              << " star " << i;
    }
  }
}

// A capacity of 3 or 4 passes unchanged and silently. Lower values become 3 and higher ones 4,
// each with a log line. The log is cleared for each case so that an earlier line cannot satisfy a
// later check.
TEST(CubeSpawnerTargetsTest, AStoredStarCapacityOutsideTheDisplaysIsClampedWithALogLine) {
  engine::LogCapture log;
  const struct {
    int stored, used;
    bool logged;
  } cases[] = {{3, 3, false}, {4, 4, false}, {0, 3, true}, {-2, 3, true}, {9, 4, true}};
  for (const auto& c : cases) {
    log.Clear();
    EXPECT_EQ(CubeSpawner::ClampedStarCapacity(c.stored), c.used) << c.stored;
    EXPECT_EQ(log.Contains("starCapacityCount"), c.logged) << c.stored;
  }
}

class CubeSpawnerTest : public TrackFixture {
 protected:
  // An open normal box whose first cube is level 4 (highest 8, certain ratio 1), D = 10.
  CubeSpawner* OpenBox(CubeSpawner::CubeType type = CubeSpawner::CubeType::NormalCube) {
    SetMergeFieldHighest(8);
    control->damagePerSecond = 10.f;
    CubeSpawner* box = PlaceBox(BoxTemplate(type), {0.f, 0.f, 10.f});
    Settle();
    return box;
  }
  // Hits of `damage` until the star index moves (or `limit` hits); answers the hits made.
  static int HitsToNextStar(CubeSpawner& box, float damage, int limit = 50) {
    const int before = box.upgradeValueIndex;
    for (int hits = 1; hits <= limit; ++hits) {
      box.OnHitByBullet(damage);
      if (box.upgradeValueIndex != before) return hits;
    }
    return -1;
  }
};

TEST_F(CubeSpawnerTest, ShootingANormalCubeFillsStarsAndUpgradesItOneLevelPerStar) {
  CubeSpawner* box = OpenBox();
  ASSERT_TRUE(box->currentCube);
  EXPECT_EQ(box->currentCube->level, 4);
  ASSERT_EQ(box->willSpawnUpgradedCubes.size(), 3u);

  box->OnHitByBullet(5.f);
  EXPECT_NEAR(StarFills(*box)[0], 5.f / 29.f, 1e-5f);
  EXPECT_TRUE(box->cubeUpPanelObj->activeSelf());
  EXPECT_EQ(HitsToNextStar(*box, 5.f), 5);  // 30 >= 29 on the 6th hit
  // The upgrade only activates the cube prepared ahead.
  EXPECT_EQ(box->currentCube.get(), box->willSpawnUpgradedCubes[0].get());
  EXPECT_EQ(box->currentCube->level, 5);
  // This check is the one that detects a carried surplus. Had the 1 left from 30 - 29 been kept,
  // the next star would still take 7 hits, as 1 + 30 is below 34.
  EXPECT_EQ(box->currentTargetValue, 0.f);  // no surplus carried over
  EXPECT_EQ(HitsToNextStar(*box, 5.f), 7);  // 35 >= 34
  EXPECT_EQ(HitsToNextStar(*box, 5.f), 8);  // 40 >= 39
  EXPECT_EQ(box->currentCube->level, 7);

  // Capacity reached: further hits only pulse.
  EXPECT_EQ(HitsToNextStar(*box, 50.f, 5), -1);
  EXPECT_EQ(box->currentCube->level, 7);
}

// The box settles with capacity 3 and so has three cubes prepared. Raising the stored capacity
// does nothing to it until UpdateCubeUpObj reads it again. One hit of 100 exceeds any of the four
// targets, so four stars take the cube from level 4 to 8, the last step without a prepared cube.
TEST_F(CubeSpawnerTest, ACapacityRaisedAfterThePreparationUpgradesTheFourthTimeFromTheTemplate) {
  CubeSpawner* box = OpenBox();
  data->starCapacityCount = 4;
  box->UpdateCubeUpObj(true);  // what the capacity offer does on every box
  EXPECT_EQ(box->upgradeCapacityCount, 4);
  EXPECT_EQ(box->cubeUpPanelObj->GetComponent<CubeUpPanel>()->starFillImageList.size(), 4u);
  for (int star = 0; star < 4; ++star) ASSERT_GT(HitsToNextStar(*box, 100.f), 0) << star;
  EXPECT_EQ(box->currentCube->level, 8);
  EXPECT_EQ(box->willSpawnUpgradedCubes.size(), 3u);
}

TEST_F(CubeSpawnerTest, OnlyNormalCubesUpgrade) {
  for (auto type : {CubeSpawner::CubeType::RainbowCube, CubeSpawner::CubeType::BombCube}) {
    CubeSpawner* box = OpenBox(type);
    ASSERT_TRUE(box->currentCube);
    Cube* cube = box->currentCube.get();
    for (int i = 0; i < 40; ++i) box->OnHitByBullet(100.f);
    EXPECT_EQ(box->upgradeValueIndex, 0);
    EXPECT_EQ(box->currentCube.get(), cube);
  }
}

TEST_F(CubeSpawnerTest, TheTopLevelCubeStaysWhenItsStarFills) {
  CubeSpawner* box = OpenBox();
  // The number of templates is also the highest level, so there is no next cube to change to. Each
  // hit of 1000 is well above a star's target, and the cube must neither be replaced nor switched
  // off.
  box->SpawnCube(static_cast<int>(cubeTemplates.size()), false, 0);
  ASSERT_TRUE(box->currentCube);
  const int level = box->currentCube->level;
  Cube* cube = box->currentCube.get();
  for (int i = 0; i < 10; ++i) box->OnHitByBullet(1000.f);
  EXPECT_EQ(box->currentCube.get(), cube);
  EXPECT_EQ(box->currentCube->level, level);
  EXPECT_TRUE(cube->gameObject().activeSelf());
}

// The shell takes 40 damage. Two hits of 15 leave 25 / 40 = 0.625 and 10 / 40 = 0.25 on the bar,
// and the third makes 45 and breaks it. Breaking has two stages: canHitClosedBox goes off at once,
// while isClosedCube stays on until the cube appears a moment later.
TEST_F(CubeSpawnerTest, AClosedBoxShowsItsShellStrengthAndOpensWhenItBreaks) {
  SetMergeFieldHighest(8);
  control->damagePerSecond = 10.f;
  CubeSpawner* templ = BoxTemplate();
  templ->isClosedCube = true;
  templ->closingStartRatio = 0.5f;
  CubeSpawner* box = PlaceBox(templ, {0.f, 0.f, 10.f});
  driver->Step();
  box->OnHitByBullet(1.f);  // before its shell is drawn
  EXPECT_TRUE(box->canHitClosedBox);
  // Starts the shell's count from zero again, so that the early hit cannot shift the bar readings
  // below.
  box->currentTargetValue = 0.f;
  Settle();
  EXPECT_FLOAT_EQ(box->closedValue, 40.f);
  ASSERT_TRUE(box->closedBoxIns);
  ASSERT_TRUE(box->closedBoxBar);
  EXPECT_FALSE(box->currentCube->gameObject().activeSelf());

  box->OnHitByBullet(15.f);
  EXPECT_FLOAT_EQ(box->closedBoxBar->value(), 0.625f);
  EXPECT_TRUE(box->closedBoxBarObj->activeSelf());
  driver->RunSeconds(0.25f);  // past the pulse lock
  box->OnHitByBullet(15.f);
  EXPECT_FLOAT_EQ(box->closedBoxBar->value(), 0.25f);
  // No time passes between this hit and the one before, and its damage still counts.
  box->OnHitByBullet(15.f);
  EXPECT_FALSE(box->canHitClosedBox);
  EXPECT_TRUE(box->isClosedCube);  // breaking: hits are ignored
  box->OnHitByBullet(15.f);
  EXPECT_EQ(box->currentTargetValue, 0.f);
  EXPECT_EQ(box->upgradeValueIndex, 0);

  driver->RunSeconds(0.15f);
  EXPECT_FALSE(box->isClosedCube);
  EXPECT_TRUE(box->currentCube->gameObject().activeSelf());
  EXPECT_FALSE(box->closedBoxBarObj);
  EXPECT_FALSE(box->closedBoxIns);
  ASSERT_TRUE(box->closedBoxFracturedIns);
  driver->RunSeconds(1.f);  // the chunks shrink away with their holder
  EXPECT_FALSE(box->closedBoxFracturedIns);

  box->StackCube();
  EXPECT_EQ(control->cubeListStacked.size(), 1u);
}

// The first call takes the cube and switches the box off at once, so the second finds nothing to
// collect. The star display is a separate object, and its removal shows after the next frame.
TEST_F(CubeSpawnerTest, DrivingThroughCollectsTheCubeOnceEvenWithTwoContactsInOneStep) {
  CubeSpawner* box = OpenBox();
  Cube* cube = box->currentCube.get();
  box->StackCube();
  box->StackCube();
  ASSERT_EQ(control->cubeListStacked.size(), 1u);
  EXPECT_EQ(control->cubeListStacked[0].get(), cube);
  EXPECT_FALSE(box->gameObject().activeSelf());
  driver->Step();
  EXPECT_FALSE(box->cubeUpPanelObj) << "the star display goes with the box";
}

TEST_F(CubeSpawnerTest, ABoxHeldByAnObstacleIsCollectedOnlyAfterItIsDropped) {
  SetMergeFieldHighest(8);
  control->damagePerSecond = 10.f;
  engine::GameObject* holder = engine::GameObject::Create("Holder");
  holder->transform().SetPosition({2.f, 3.f, 20.f});
  CubeSpawner* box = engine::Instantiate(BoxTemplate(), &holder->transform());
  // Set on the instance before it settles, so that the box starts with its own collider and its
  // cube's collider off. While it is held, StackCube has no effect.
  box->isObstacleCubeSpawner = true;
  Settle();
  EXPECT_FALSE(box->collider->enabled());
  EXPECT_FALSE(box->currentCube->cubeCollider()->enabled());
  box->StackCube();
  EXPECT_TRUE(control->cubeListStacked.empty());

  // The box leaves its parent immediately but moves and grows over time. The colliders and the
  // collecting are checked after 0.6 s, when it has reached its place and size.
  box->DropFromObstacle({2.f, 0.5f, 24.f}, engine::Vector3::one * 2.f);
  EXPECT_EQ(box->transform().parent(), nullptr);
  driver->RunSeconds(0.6f);
  EXPECT_LT(engine::Vector3::Distance(box->transform().position(), {2.f, 0.5f, 24.f}), 1e-3f);
  EXPECT_LT(engine::Vector3::Distance(box->transform().localScale(), engine::Vector3::one * 2.f), 1e-3f);
  EXPECT_TRUE(box->collider->enabled());
  EXPECT_TRUE(box->currentCube->cubeCollider()->enabled());
  box->StackCube();
  EXPECT_EQ(control->cubeListStacked.size(), 1u);
}

TEST_F(CubeSpawnerTest, ASlidingBoxTurnsAtEachSideAndCarriesItsStarsAlong) {
  SetMergeFieldHighest(8);
  control->damagePerSecond = 10.f;
  CubeSpawner* templ = BoxTemplate();
  templ->isMoving = true;
  CubeSpawner* box = PlaceBox(templ, {3.f, 0.5f, 10.f});
  Settle();
  driver->RunSeconds(0.5f);  // 3.8 units/s: reaches x = 4 and turns
  EXPECT_EQ(box->moveTargetPoint, box->movePoint2);
  driver->RunSeconds(1.f);
  const engine::Vector3 p = box->transform().position();
  EXPECT_LT(p.x, 4.f - 3.f);
  EXPECT_FLOAT_EQ(p.z, 10.f);
  EXPECT_LT(engine::Vector3::Distance(box->cubeUpPanelObj->transform().position(), p + engine::Vector3{0.f, 2.5f, 0.f}),
            1e-4f);
  driver->RunSeconds(2.5f);  // past x = -4 and back
  EXPECT_EQ(box->moveTargetPoint, box->movePoint1);
  EXPECT_GE(box->transform().position().x, -4.f);
}

// The number is cut, not rounded: 30 - 12.5 = 17.5 shows as "17". The hit of 20 then breaks the
// box. Its index 7 is below the 9 already stored, so lastBrokenIndex stays, yet the box's own row
// still takes its reward.
TEST_F(CubeSpawnerTest, AClosedFinalBoxCountsDownItsNumberAndReportsItsRowWhenItBreaks) {
  SetMergeFieldHighest(8);
  engine::GameObject* sectionObj = engine::GameObject::Create("FinalSection");
  sectionObj->SetActive(false);  // not built: only the broken index matters here
  auto* section = sectionObj->AddComponent<FinalSection>();
  auto* row = engine::GameObject::Create("Row")->AddComponent<FinalMultipleObject>();
  row->rewardObject = engine::GameObject::Create("Reward");

  CubeSpawner* templ = BoxTemplate();
  templ->isClosedCube = true;
  templ->isFinalCubeSpawner = true;
  templ->finalValue = 30.f;
  templ->finalSection = section;
  templ->finalIndex = 7;
  CubeSpawner* box = PlaceBox(templ, {0.f, 0.f, 10.f});
  // The row is given to the placed box before it settles; the section and the index came with the
  // template.
  box->finalMultipleObstacle = row;
  Settle();
  ASSERT_TRUE(box->currentCube);
  EXPECT_EQ(box->currentCube->gameObject().tag, "cubeSpawner");
  EXPECT_TRUE(box->currentCube->cubeCollider()->isTrigger());
  EXPECT_NEAR(box->currentCube->transform().position().y, 1.f + 0.84f / 2.f, 1e-4f);

  box->OnHitByBullet(12.5f);
  EXPECT_EQ(box->finalValueText->text, "17");
  section->lastBrokenIndex = 9;  // a farther box broke first
  box->OnHitByBullet(20.f);
  EXPECT_EQ(section->lastBrokenIndex, 9) << "the furthest broken box counts";
  EXPECT_TRUE(row->hasTakenReward);
  EXPECT_FALSE(box->finalValueText->gameObject().activeSelf());
}

}  // namespace

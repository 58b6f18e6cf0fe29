/*
 * Builds a whole final section and checks its rows of boxes, chests, rewards and saved counters,
 * with pure value functions tested first and the high-score sign last. A test sets flags, data and
 * chest lists, then calls BuildSection, which switches the section on and gives it frames to
 * create and number its rows. Where prices matter, CarryGuns and SetFinalObtaclesValues follow, as
 * at the finish line, and turn base values into final ones. Boxes are numbered straight through,
 * three to a row, so index / 3 is the row and row * 3 its first box.
 */
#include "Scripts/Track/FinalSection.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "Engine/Core/Random.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Camera.h"
#include "Scripts/Progress/SavedKeys.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Runner/RunObject.h"
#include "Scripts/Track/Chest.h"
#include "Scripts/Track/FinalMultipleObject.h"
#include "Scripts/Track/HighScoreSign.h"
#include "Scripts/Track/Obstacle.h"
#include "tests/Scripts/Track/TrackFixture.h"

namespace {

// For count 0 the values fit 5 + 7 * r * (r + 1): row 2 gives 5 + 42 = 47 and row 22 gives 5 +
// 3542 = 3547. For count 1 they fit 320 + 57 * r + 3 * r^2: row 11 gives 320 + 627 + 363 = 1310.
// The inner loop shows that the three boxes of a row share one value.
TEST(FinalSectionValuesTest, BoxValuesRiseRowByRowForEachBestRewardCount) {
  const struct {
    int row, count;
    float value;
  } cases[] = {{0, 0, 5.f},    {1, 0, 19.f},   {2, 0, 47.f},    {3, 0, 89.f},    {4, 0, 145.f}, {22, 0, 3547.f},
               {0, 1, 320.f},  {1, 1, 380.f},  {2, 1, 446.f},   {11, 1, 1310.f}, {0, 2, 2252.f}, {1, 2, 2480.f},
               {11, 2, 5420.f}};
  for (const auto& c : cases) {
    for (int box = 0; box < FinalSection::kBoxesPerRow; ++box) {
      EXPECT_FLOAT_EQ(FinalSection::BaseObstacleValue(c.row * 3 + box, c.count), c.value)
          << "row " << c.row << " count " << c.count;
    }
  }
}

// The price is rate * damage * 2.5 * factor, here 10 * 4 * 2.5 = 100 times the factor. For n guns
// the factor fits n * (1 - 0.2 * n): 0.8, 1.2, 1.2, 0.8. At five guns that would be 0 and beyond
// it negative, so from four guns on the factor is held at 0.8.
TEST(FinalSectionValuesTest, ThePricingFactorStopsFallingAtFourGuns) {
  const struct {
    int guns;
    float factor;
  } cases[] = {{0, 0.f}, {1, 0.8f}, {2, 1.2f}, {3, 1.2f}, {4, 0.8f}, {5, 0.8f}, {9, 0.8f}};
  for (const auto& c : cases) {
    EXPECT_NEAR(FinalSection::PricingValue(10.f, 4.f, c.guns), 100.f * c.factor, 1e-3f) << c.guns << " guns";
  }
}

// With counts 1 and 2 the row is the highest level less 22 or 32, but at least 2: 30 - 22 = 8,
// while 10 - 22 becomes 2. The limit row is where the price from the guns is reached in full.
TEST(FinalSectionValuesTest, TheLimitRowFollowsTheHighestCubeLevel) {
  const struct {
    int highest, count, row;
  } cases[] = {{10, 0, 6}, {20, 0, 15}, {30, 1, 8}, {10, 1, 2}, {40, 2, 8}, {20, 2, 2}};
  for (const auto& c : cases) EXPECT_EQ(FinalSection::LimitRow(c.highest, c.count), c.row) << c.highest;
}

// The count picks one of three sets of rows and chests, so it must stay within 0 to 2. Both sides
// are clamped, and the two log lines belong to 5 and -1; a valid 2 writes none.
TEST(FinalSectionValuesTest, AStoredBestRewardCountAboveTwoIsClampedWithALogLine) {
  engine::LogCapture log;
  EXPECT_EQ(FinalSection::ClampedBestRewardCount(2), 2);
  EXPECT_FALSE(log.Contains("finalBestRewardReceivedCount"));
  EXPECT_EQ(FinalSection::ClampedBestRewardCount(5), 2);
  EXPECT_EQ(FinalSection::ClampedBestRewardCount(-1), 0);
  EXPECT_EQ(log.Count("finalBestRewardReceivedCount"), 2);
}

class FinalSectionTest : public TrackFixture {
 protected:
  FinalSectionTest() {
    // A highest level of 10 with count 0 gives limit row 6, which the pricing tests below build
    // on. It must be set before the section is built.
    control->highestOpenedCubeLevel = 10;
    SetMergeFieldHighest(8);
    engine::GameObject* runnerObj = engine::GameObject::Create("RunObject");
    runner = Idle(runnerObj->AddComponent<RunObject>());
    control->runObject = runner;
  }

  // Guns of fire rate r and damage g on the runner.
  void CarryGuns(int count, float r, float g) {
    for (int i = 0; i < count; ++i) {
      auto* gun = Idle(engine::GameObject::Create("Gun", &runner->transform())->AddComponent<Gun>());
      gun->fireRate = r;
      gun->damage = g;
      runner->guns.emplace_back(gun);
    }
  }

  // A row: three obstacles tagged "obstacle", a reward display and a reward point.
  FinalMultipleObject* RowTemplate() {
    engine::GameObject* row = engine::GameObject::CreateTemplate("FinalRow");
    auto* rowPart = row->AddComponent<FinalMultipleObject>();
    CubeSpawner* box = BoxTemplate();
    for (int i = 0; i < 3; ++i) {
      engine::GameObject* o = engine::GameObject::Create("Box", &row->transform());
      o->tag = "obstacle";
      // The three boxes stand at x = -4, 0 and 4.
      o->transform().SetLocalPosition({-4.f + 4.f * static_cast<float>(i), 0.f, 0.f});
      o->AddComponent<engine::BoxCollider>(engine::Vector3::one);
      auto* obstacle = o->AddComponent<Obstacle>();
      obstacle->cubeSpawnerPrefab = box;
      engine::GameObject* text = engine::GameObject::Create("Value", &o->transform());
      obstacle->valueText = text->AddComponent<engine::TextMesh>();
    }
    engine::GameObject* reward = engine::GameObject::Create("Reward", &row->transform());
    engine::GameObject::Create("Plate", &reward->transform())->AddComponent<engine::MeshRenderer>();
    rowPart->rewardObject = reward;
    rowPart->cubePoint = &engine::GameObject::Create("CubePoint", &reward->transform())->transform();
    rowPart->takenRewardMat = std::make_shared<engine::Material>();
    return rowPart;
  }

  // A chest template standing before row `openLevel` (counted from 1) with one cube inside.
  static Chest* ChestTemplate(int openLevel) {
    engine::GameObject* go = engine::GameObject::CreateTemplate("Chest" + std::to_string(openLevel));
    go->tag = "chest";
    go->AddComponent<engine::BoxCollider>(engine::Vector3{12.f, 3.f, 2.f});
    auto* chest = go->AddComponent<Chest>();
    chest->openLevel = openLevel;
    chest->giftNormalCubesLevel = {2};
    chest->value = 50.f;
    return chest;
  }
  // Fills a list that BuildSection hands to the section, so it has to be called before it.
  void OfferChests(std::initializer_list<int> openLevels) {
    for (int level : openLevels) chests.emplace_back(ChestTemplate(level));
  }
  // The slot is the best-reward count the chest belongs to: slot 0 is offered at count 0, slot 2
  // at count 2. Like the list above, it must be filled before BuildSection.
  void OfferPlatformChests(std::array<int, 3> openLevels) {
    for (std::size_t i = 0; i < openLevels.size(); ++i) platformChests[i] = ChestTemplate(openLevels[i]);
  }
  std::vector<int> PlacedOpenLevels() const {
    std::vector<int> levels;
    for (const auto& chest : section->spawnedChestlist) levels.push_back(chest->openLevel);
    return levels;
  }

  FinalSection* BuildSection() {
    engine::GameObject* obj = engine::GameObject::Create("FinalSection");
    obj->transform().SetPosition({0.f, 0.f, 300.f});
    // The section stays inactive while its parts are attached. If it were active, it could start
    // with a missing row prefab or an empty chest list.
    obj->SetActive(false);
    section = obj->AddComponent<FinalSection>();
    section->finalObtaclesParent = &engine::GameObject::Create("Rows", &obj->transform())->transform();
    section->finalMultipleObstaclePrefab = RowTemplate();
    section->finalBestRewardObject = engine::GameObject::Create("BestReward", &obj->transform());
    section->finalBestRewardCubeObj = engine::GameObject::Create("BestCube", &section->finalBestRewardObject->transform());
    engine::GameObject::Create("Label", &section->finalBestRewardCubeObj->transform())->AddComponent<engine::TextMesh>();
    section->finalBestRewardParticleObj = engine::GameObject::Create("Particles", &obj->transform());
    // Index 19 is the cube of level 20, the level the best-reward test expects in the player's
    // list.
    section->finalBestRewardCube = cubeTemplates[19];
    section->chestsPrefabList = chests;
    std::copy(platformChests.begin(), platformChests.end(), section->chestPrefabForPlatforms.begin());
    obj->SetActive(true);  // the runner root comes on
    // The rows take several frames to appear and get their numbers, so one step would not be
    // enough. On return they carry their base values, not yet priced from guns.
    Settle(30);
    return section;
  }

  // Reads the first box of the row, which speaks for the row because its three boxes share a
  // value. It needs a section whose rows are already numbered.
  float ValueOfRow(int row) const { return section->finalObtacles[row * 3]->value; }

  RunObject* runner = nullptr;
  FinalSection* section = nullptr;
  std::vector<engine::Ref<Chest>> chests;
  std::array<engine::Ref<Chest>, 3> platformChests;
};

// 23 rows of 3 make 69 boxes. The rows stand 13.25 apart from z = 8, so the last is at 8 + 291.5 =
// 299.5 and the best reward 24 farther, at 323.5. Boxes 0 and 1 belong to the same row and have
// the same value, while 68 is the very last. The collider is 4.25 wide, though the template's is
// 1, because the section widens it.
TEST_F(FinalSectionTest, TheDefaultSectionBuildsTwentyThreeRowsOfRisingValues) {
  BuildSection();
  ASSERT_TRUE(section->hasSpawnedFinalObtacles);
  ASSERT_EQ(section->finalMultipleObjects.size(), 23u);
  ASSERT_EQ(section->finalObtacles.size(), 69u);
  EXPECT_FLOAT_EQ(section->finalMultipleObjects[0]->transform().localPosition().z, 8.f);
  EXPECT_FLOAT_EQ(section->finalMultipleObjects[22]->transform().localPosition().z, 8.f + 22 * 13.25f);
  EXPECT_FLOAT_EQ(section->finalBestRewardObject->transform().localPosition().z, 8.f + 22 * 13.25f + 24.f);
  EXPECT_EQ(section->finalMultipleObjects[5]->rewardCubeLevel, 6);
  for (int a : {0, 1, 68}) {
    const Obstacle& o = *section->finalObtacles[a];
    EXPECT_TRUE(o.isFinalObs);
    EXPECT_EQ(o.finalIndex, a);
    EXPECT_FLOAT_EQ(o.value, FinalSection::BaseObstacleValue(a, 0));
    EXPECT_FLOAT_EQ(o.GetComponent<engine::BoxCollider>()->size().x, 4.25f);
  }
  EXPECT_FALSE(section->finalBestRewardParticleObj->activeSelf());

  // The reward cube of a row is a still gift, never a mergeable body.
  const Cube& reward = *section->finalMultipleObjects[3]->cubeIns;
  EXPECT_EQ(reward.level, 4);
  EXPECT_TRUE(reward.isGiftCube);
  EXPECT_FALSE(reward.isMergeable);
  EXPECT_TRUE(reward.body()->isKinematic());
}

// Rows 0 to 3 keep their base values, ending at 89. From there the price climbs in three equal
// steps of 311 / 3 to V = 400 at limit row 6. Each row beyond adds 2.5 * V = 1000, giving 1400 and
// 2400. The particles of the best reward, off after building, come on with the pricing.
TEST_F(FinalSectionTest, FarRowsArePricedFromTheGunsAtTheFinishLine) {
  BuildSection();
  CarryGuns(1, 10.f, 20.f);  // V = 10 * 20 * 2.5 * 0.8 = 400 > 89
  section->SetFinalObtaclesValues();
  const float expected[] = {5.f, 19.f, 47.f, 89.f, 89.f + 311.f / 3.f, 89.f + 622.f / 3.f, 400.f, 1400.f, 2400.f};
  for (int row = 0; row < 9; ++row) EXPECT_NEAR(ValueOfRow(row), expected[row], 1e-2f) << "row " << row;
  EXPECT_TRUE(section->finalBestRewardParticleObj->activeSelf());
}

// V = 4 * 10 * 2.5 * 0.8 = 80 does not exceed row 3's 89, so repricing would make the far rows
// cheaper than the near ones. They keep 145, 299 and 3547 instead.
TEST_F(FinalSectionTest, WeakGunsLeaveTheBaseValues) {
  BuildSection();
  CarryGuns(1, 4.f, 10.f);  // V = 80 <= 89
  section->SetFinalObtaclesValues();
  for (int row : {4, 6, 22}) EXPECT_FLOAT_EQ(ValueOfRow(row), FinalSection::BaseObstacleValue(row * 3, 0));
}

// Limit row 2 lies before row 4, the first row that may be repriced, so there are no steps in
// between. Row 4 is two rows past the limit and costs 200 * (1 + 2.5 * 2) = 1200. Rows 0 to 3 keep
// their base values although the limit falls among them. The last loop guards against a price of
// zero or less with six guns.
TEST_F(FinalSectionTest, ManyGunsAndASmallLimitNeverMakeUnbreakableOrRepricedNearRows) {
  flags->isMoreFinalPlatformVersion = true;
  data->finalBestRewardReceivedCount = 1;
  control->highestOpenedCubeLevel = 10;  // limit row max(10 - 22, 2) = 2: inside rows 0..3
  BuildSection();
  ASSERT_EQ(section->finalMultipleObjects.size(), 12u);
  CarryGuns(6, 10.f, 10.f);  // six guns price like four: V = 200
  section->SetFinalObtaclesValues();
  for (int row = 0; row <= 3; ++row) EXPECT_FLOAT_EQ(ValueOfRow(row), FinalSection::BaseObstacleValue(row * 3, 1));
  EXPECT_FLOAT_EQ(ValueOfRow(4), 200.f * (1.f + 2.5f * 2.f));
  for (const auto& o : section->finalObtacles) EXPECT_GE(o->value, 1.f);
}

// Box 10 is in row 3 and box 4 in row 1. Breaking the nearer box later marks its row as taken but
// does not pull lastBrokenIndex back. The reward is row 3's cube, level 4, and it closes the
// matter: neither a second GetFinalReward nor a GetFinalBestReward after it adds a cube or raises
// the count.
TEST_F(FinalSectionTest, TheFurthestBrokenRowGivesItsRewardOnce) {
  BuildSection();
  CarryGuns(1, 4.f, 10.f);
  section->SetFinalObtaclesValues();
  Obstacle* far = section->finalObtacles[10].get();   // row 3
  const engine::Ref<Obstacle> farRef = far;
  Obstacle* near = section->finalObtacles[4].get();   // row 1, broken after the far one
  far->OnHitObstacle(1000.f);
  // Leaves time for the broken box to be destroyed, so the reward below has to be found from the
  // stored index.
  driver->RunSeconds(0.4f);
  near->OnHitObstacle(1000.f);
  driver->RunSeconds(0.4f);
  EXPECT_FALSE(farRef) << "gone: the row is read from the table, not through it";
  EXPECT_EQ(section->lastBrokenIndex, 10);
  EXPECT_EQ(section->GetLastBrokenFinalMultipleObstacle(), &section->finalMultipleObjects[3]->gameObject());
  EXPECT_TRUE(section->finalMultipleObjects[3]->hasTakenReward);
  EXPECT_TRUE(section->finalMultipleObjects[1]->hasTakenReward);

  section->GetFinalReward();
  section->GetFinalReward();  // a second contact in the same step
  section->GetFinalBestReward();
  ASSERT_EQ(control->cubeListStacked.size(), 1u);
  EXPECT_EQ(control->cubeListStacked[0]->level, 4);
  EXPECT_EQ(section->finalBestRewardReceivedCount, 0);
}

// The count goes from 0 to 1, but from 2 it stays at 2. In both cases the platform chest becomes
// available again and the saved high score returns to 0. The cube given must be a copy, not the
// template itself.
TEST_F(FinalSectionTest, TheBestRewardRaisesTheCountUpToTwoAndClearsTheHighScore) {
  for (const auto& c : {std::pair{0, 1}, std::pair{2, 2}}) {
    data->finalBestRewardReceivedCount = c.first;
    data->hasReceivedPlatformChest = true;
    SavedKeys::Write(SavedKeys::highScore, 55.f);
    auto* sign = engine::GameObject::Create("Sign")->AddComponent<HighScoreSign>();
    BuildSection();
    section->GetFinalBestReward();
    EXPECT_EQ(section->finalBestRewardReceivedCount, c.second);
    EXPECT_FALSE(section->hasReceivedPlatformChest);
    EXPECT_FLOAT_EQ(SavedKeys::Read(SavedKeys::highScore), 0.f);
    ASSERT_FALSE(control->cubeListStacked.empty());
    // The list is kept between the two passes, so the newest cube is at the back.
    EXPECT_EQ(control->cubeListStacked.back()->level, 20);
    EXPECT_FALSE(control->cubeListStacked.back()->gameObject().isTemplate());
    engine::Destroy(&section->gameObject());
    engine::Destroy(&sign->gameObject());
    // The step carries out both removals, so that the next pass starts without the old section and
    // sign.
    driver->Step();
  }
}

// A stored count of 2 would mean 12 rows starting at 2252. With the flag off the section plays 23
// rows starting at 5, as for count 0, but keeps the stored count and chest state so that a later
// save does not lose them.
TEST_F(FinalSectionTest, TheDefaultVariantKeepsThePlatformProgressItDoesNotPlay) {
  data->finalBestRewardReceivedCount = 2;
  data->hasReceivedPlatformChest = true;
  data->openedChestCount = 3;
  BuildSection();
  EXPECT_EQ(section->finalBestRewardReceivedCount, 2);
  EXPECT_TRUE(section->hasReceivedPlatformChest);
  EXPECT_EQ(section->openedChestCount, 3);
  EXPECT_EQ(section->finalMultipleObjects.size(), 23u);
  EXPECT_FLOAT_EQ(ValueOfRow(0), 5.f) << "priced with count 0";
}

TEST_F(FinalSectionTest, TheLevelEndSavesTheCountersOnlyOnceTheSectionHasReadThem) {
  SavedKeys::Write(SavedKeys::finalBestRewardReceivedCount, 1);
  SavedKeys::Write(SavedKeys::hasReceivedPlatformChest, true);
  data->Load();
  engine::GameObject* idle = engine::GameObject::Create("FinalSection");
  idle->SetActive(false);  // the runner section never began
  idle->AddComponent<FinalSection>();
  // The inactive section still holds its initial counters. Saving them would overwrite the stored
  // 1 and true, so a section that has not started must be left out of the save.
  data->Save();
  EXPECT_EQ(SavedKeys::Read(SavedKeys::finalBestRewardReceivedCount), 1);
  EXPECT_TRUE(SavedKeys::Read(SavedKeys::hasReceivedPlatformChest));
  engine::Destroy(idle);
  driver->Step();

  BuildSection();
  // Now the section has read the stored 1, so the best reward makes it 2 and the save may write
  // it.
  section->GetFinalBestReward();
  data->Save();
  EXPECT_EQ(SavedKeys::Read(SavedKeys::finalBestRewardReceivedCount), 2);
  EXPECT_FALSE(SavedKeys::Read(SavedKeys::hasReceivedPlatformChest));
}

// The stored 7 is clamped before it picks the rows, so the section is built as for count 2: 12
// rows, the first reward cube at level 28 and 5420 on the last row. The best-reward cube is
// replaced too, from the level 20 given by BuildSection to level 40.
TEST_F(FinalSectionTest, ThePlatformVariantPlaysTheCountsRowsLevelsAndBestReward) {
  flags->isMoreFinalPlatformVersion = true;
  engine::LogCapture log;
  data->finalBestRewardReceivedCount = 7;  // a damaged store
  BuildSection();
  EXPECT_TRUE(log.Contains("[FinalSection] finalBestRewardReceivedCount 7 clamped to 2"));
  ASSERT_EQ(section->finalMultipleObjects.size(), 12u);
  EXPECT_EQ(section->finalMultipleObjects[0]->rewardCubeLevel, 28);
  EXPECT_FLOAT_EQ(ValueOfRow(11), 5420.f);
  EXPECT_EQ(section->finalBestRewardCube->level, 40);
  EXPECT_EQ(section->finalBestRewardCubeObj->GetComponentInChildren<engine::TextMesh>()->text, "1T");
  EXPECT_NEAR(section->finalBestRewardObject->transform().localScale().x, 0.75f, 1e-5f);
}

// A chest before row n, counted from 1, costs the mean of the rows at index n - 2 and n - 1: for
// 3, rows 1 and 2 give 33. For 1 the first index would be -1, so row 0 is used on both sides and
// the price is 5. An openLevel of 0 is held to row 0 as well.
TEST_F(FinalSectionTest, ChestPricesReadTheRowsAroundThemAndNeverRowMinusOne) {
  BuildSection();
  EXPECT_FLOAT_EQ(section->ChestPrice(3), (19.f + 47.f) / 2.f);
  EXPECT_FLOAT_EQ(section->ChestPrice(1), 5.f);
  EXPECT_FLOAT_EQ(section->ChestPrice(0), 5.f);
}

TEST_F(FinalSectionTest, HiddenCubesAreTheSameForTheSamePlayerAndLeaveTheSharedDrawsAlone) {
  engine::LogCapture log;
  engine::Random& shared = engine::Random::Shared();
  shared.Seed(99);
  // A second generator with the same seed shows what the shared one would give next if nothing had
  // drawn from it.
  engine::Random mirror(99);
  BuildSection();
  std::set<int> first;
  for (int i = 0; i < static_cast<int>(section->finalObtacles.size()); ++i) {
    if (section->finalObtacles[i]->hasCube) first.insert(i);
  }
  EXPECT_TRUE(log.Contains("[FinalSection] Deterministic seed=315 (highestOpenedCubeLevel=10, "
                           "finalBestRewardReceivedCount=0, limitLevel=5)"));
  EXPECT_GE(section->boxFinalVersionWillSpawnCubeCount + static_cast<int>(first.size()), 5);
  EXPECT_LE(section->boxFinalVersionWillSpawnCubeCount + static_cast<int>(first.size()), 7);
  EXPECT_FALSE(first.empty());
  // With limitLevel 5 that is 3 * 5 + 3 = 18 boxes, so the highest possible index is 17.
  EXPECT_LT(*first.rbegin(), 18) << "only the first 3 * limit + 3 boxes are visited";
  for (int i : first) EXPECT_TRUE(section->finalObtacles[i]->cubeSpawnerObj) << i;

  // The game's own draws go on as if the section had never chosen.
  EXPECT_EQ(shared.NextUInt(), mirror.NextUInt());

  // The same player data builds the section a second time. The shared generator has moved on by
  // one draw since then, so equal sets also show that the choice does not depend on it.
  engine::Destroy(&section->gameObject());
  driver->Step();
  BuildSection();
  std::set<int> second;
  for (int i = 0; i < static_cast<int>(section->finalObtacles.size()); ++i) {
    if (section->finalObtacles[i]->hasCube) second.insert(i);
  }
  EXPECT_EQ(first, second);
}

// The section is put together by hand because BuildSection would wait until the rows are numbered.
// Here the finish line is crossed after a single frame. The request must be remembered and carried
// out later: row 6 ends at 400, the full V of one gun with 10 and 20, and not at its base value of
// 299.
TEST_F(FinalSectionTest, AFinishLineCrossedBeforeTheRowsAreNumberedPricesThemWhenTheyAre) {
  CarryGuns(1, 10.f, 20.f);
  engine::GameObject* obj = engine::GameObject::Create("FinalSection");
  obj->SetActive(false);
  section = obj->AddComponent<FinalSection>();
  section->finalObtaclesParent = &engine::GameObject::Create("Rows", &obj->transform())->transform();
  section->finalMultipleObstaclePrefab = RowTemplate();
  obj->SetActive(true);
  driver->Step();
  section->SetFinalObtaclesValues();
  Settle(30);
  EXPECT_FLOAT_EQ(ValueOfRow(6), 400.f);
}

// With the section at z = 300, the remaining distances are 150, 90, 46, 45, 24, 9 and then -10.
// The third mark is reached at exactly 45, where the far plane is first set to 250; the fourth
// raises it to 420. Before that the camera keeps 1000. Running past the section adds no further
// mark.
TEST_F(FinalSectionTest, TheCameraSeesFartherAsTheRunnerNearsTheSection) {
  auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
  // The tag is set before the section is built, so the section can find this camera when it
  // starts.
  camera->gameObject().tag = "MainCamera";
  BuildSection();  // at z = 300
  const struct {
    float runnerZ;
    int passed;
    float farClip;
  } steps[] = {{150.f, 0, 1000.f}, {210.f, 1, 1000.f}, {254.f, 2, 1000.f}, {255.f, 3, 250.f},
               {276.f, 4, 420.f},  {291.f, 5, 420.f},  {310.f, 5, 420.f}};
  for (const auto& s : steps) {
    runner->transform().SetPosition({0.f, 0.f, s.runnerZ});
    driver->Step(3);  // one distance passed per frame at most
    EXPECT_EQ(section->distanceCheckingIndex, s.passed) << "runner at " << s.runnerZ;
    EXPECT_FLOAT_EQ(camera->farClipPlane, s.farClip) << "runner at " << s.runnerZ;
  }
}

// The opened count skips that many chests from the front of the list: 2 leaves just the one for
// 12. It stands 25 after row 10 and row 11 follows 25 after it, so that gap is 50 instead of
// 13.25. Later rows and the best reward shift along with it and keep their usual spacing.
TEST_F(FinalSectionTest, ChestsOpenedInEarlierLevelsAreNotOfferedAgain) {
  OfferChests({3, 7, 12});
  data->openedChestCount = 2;
  BuildSection();
  ASSERT_EQ(PlacedOpenLevels(), std::vector<int>{12});
  const Chest& chest = *section->spawnedChestlist[0];
  EXPECT_EQ(chest.finalSection.get(), section);
  EXPECT_FALSE(chest.gameObject().isTemplate());
  EXPECT_EQ(chest.transform().parent(), section->finalObtaclesParent.get());
  const float row10 = section->finalMultipleObjects[10]->transform().localPosition().z;
  const float chestZ = chest.transform().localPosition().z;
  EXPECT_FLOAT_EQ(chestZ, row10 + 25.f) << "the chest stands before row 11";
  EXPECT_FLOAT_EQ(section->finalMultipleObjects[11]->transform().localPosition().z, chestZ + 25.f);
  EXPECT_FLOAT_EQ(section->finalMultipleObjects[12]->transform().localPosition().z, chestZ + 25.f + 13.25f);
  EXPECT_FLOAT_EQ(section->finalBestRewardObject->transform().localPosition().z,
                  section->finalMultipleObjects[22]->transform().localPosition().z + 24.f);
}

// Three opened out of three is the normal end of the list and gives no warning; five is more than
// it holds and gives one. The clamp affects the choice of chests alone: the section's own counter
// stays at 5, so the next save keeps it.
TEST_F(FinalSectionTest, MoreOpenedChestsThanTheListHoldsEmptyItWithAWarning) {
  const struct {
    int opened;
    std::vector<int> placed;
    int warnings;
  } cases[] = {{3, {}, 0}, {5, {}, 1}, {0, {3, 7, 12}, 0}};
  OfferChests({3, 7, 12});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened);
    engine::LogCapture log;
    data->openedChestCount = c.opened;
    BuildSection();
    EXPECT_EQ(PlacedOpenLevels(), c.placed);
    EXPECT_EQ(log.Count("[FinalSection] openedChestCount exceeds available chest prefabs. Clamped to avoid index errors."),
              c.warnings);
    EXPECT_EQ(section->finalMultipleObjects.size(), 23u);
    EXPECT_EQ(section->openedChestCount, c.opened);
    engine::Destroy(&section->gameObject());
    driver->Step();
  }
}

// Row 4 costs 89 + 311 / 3 and row 5 costs 89 + 622 / 3, so the chest between them costs 489 / 2 =
// 244.5. The base values 145 and 215 would give 180, which shows that chests are priced after the
// rows.
TEST_F(FinalSectionTest, ChestsArePricedAtTheFinishLineFromTheRowsAroundThem) {
  OfferChests({1, 6});
  BuildSection();
  ASSERT_EQ(section->spawnedChestlist.size(), 2u);
  CarryGuns(1, 10.f, 20.f);  // rows 4 and 5 become about 192.7 and 296.3
  section->SetFinalObtaclesValues();
  EXPECT_FLOAT_EQ(section->spawnedChestlist[0]->value, 5.f) << "before the first row: row 0 on both sides";
  EXPECT_NEAR(section->spawnedChestlist[1]->value, (ValueOfRow(4) + ValueOfRow(5)) / 2.f, 1e-3f);
  EXPECT_NEAR(section->spawnedChestlist[1]->value, 244.5f, 1e-2f);
}

// Each pass is one level: load, build, play, save. What one pass saves decides what the next is
// offered. Opening the chest sets the received flag, so the second level has none. The best reward
// there raises the count to 1 and clears the flag, which brings slot 1, and the next one brings
// slot 2. At count 2 the reward clears the flag again but raises nothing.
TEST_F(FinalSectionTest, ThePlatformChestIsOfferedUntilOpenedAndAgainAfterEachBestReward) {
  flags->isMoreFinalPlatformVersion = true;
  OfferChests({2, 3});  // the default list plays no part here
  OfferPlatformChests({5, 3, 4});
  const struct {
    const char* step;
    std::vector<int> placed;
    int count;
    bool received;
  } steps[] = {
      {"a new player meets the first platform chest", {5}, 0, false},
      {"opened: gone from the next levels", {}, 0, true},
      {"the best reward brings the next one", {3}, 1, false},
      {"the last count keeps its chest", {4}, 2, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    data->Load();
    BuildSection();
    EXPECT_EQ(section->finalBestRewardReceivedCount, step.count);
    EXPECT_EQ(section->hasReceivedPlatformChest, step.received);
    EXPECT_EQ(PlacedOpenLevels(), step.placed);
    EXPECT_EQ(section->currentPlatformChestPrefab.get(), platformChests[step.count].get());
    if (step.count == 0 && !step.received) {
      // Open it: its hits, its opening, and the counters saved with the level.
      Chest* chest = section->spawnedChestlist[0].get();
      chest->OnHitChest(1000.f);
      // An opening with one gift takes about 5.6 s, so by now the chest has been counted and its
      // cube stacked.
      driver->RunSeconds(7.f);
      EXPECT_EQ(section->openedChestCount, 1);
      EXPECT_EQ(control->cubeListStacked.size(), 1u);
    } else {
      section->GetFinalBestReward();
    }
    data->Save();
    engine::Destroy(&section->gameObject());
    driver->Step();
  }
  EXPECT_EQ(SavedKeys::Read(SavedKeys::openedChestCount), 1);
  EXPECT_EQ(SavedKeys::Read(SavedKeys::finalBestRewardReceivedCount), 2);
  EXPECT_FALSE(SavedKeys::Read(SavedKeys::hasReceivedPlatformChest));
}

class HighScoreSignTest : public TrackFixture {
 protected:
  // The child stands for the visible part, which the sign switches on or off while its own object
  // stays active. The step lets the sign start and read the saved score, so a test writes that
  // score first.
  HighScoreSign* Sign() {
    engine::GameObject* obj = engine::GameObject::Create("HighScoreSign");
    engine::GameObject::Create("Board", &obj->transform());
    auto* sign = obj->AddComponent<HighScoreSign>();
    driver->Step();
    return sign;
  }
};

// Without a saved score the board is hidden. With 30 saved it stands at z = 30. A distance of 25
// changes neither the sign nor the store, while 40 replaces both. The sign glides to its new
// place, so its position is read after 0.6 s and with a tolerance.
TEST_F(HighScoreSignTest, TheSignMarksTheFarthestDistanceEverReached) {
  {
    HighScoreSign* sign = Sign();  // nothing saved: hidden
    EXPECT_FALSE(sign->transform().GetChild(0)->gameObject().activeSelf());
    engine::Destroy(&sign->gameObject());
    driver->Step();
  }
  SavedKeys::Write(SavedKeys::highScore, 30.f);
  HighScoreSign* sign = Sign();
  EXPECT_TRUE(sign->transform().GetChild(0)->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(sign->transform().localPosition().z, 30.f);
  sign->SetHighScore(25.f);
  EXPECT_FLOAT_EQ(sign->transform().localPosition().z, 30.f);
  EXPECT_FLOAT_EQ(SavedKeys::Read(SavedKeys::highScore), 30.f);
  sign->SetHighScore(40.f);
  driver->RunSeconds(0.6f);
  EXPECT_NEAR(sign->transform().localPosition().z, 40.f, 1e-3f);
  EXPECT_FLOAT_EQ(SavedKeys::Read(SavedKeys::highScore), 40.f);
}

}  // namespace

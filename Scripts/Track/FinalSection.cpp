/*
 * Builds the final rows over several frames, then numbers their boxes, hides cubes in some and
 * prices the far rows from the runner's guns. OnEnable starts the build; a price request that
 * comes before its end waits in pricePending_. Boxes are addressed by their position in
 * finalObtacles, where index / 3 is the row, so that order carries the pricing, the hidden cubes
 * and the reward lookup. Obstacles report breaks by the same index, and the furthest one selects
 * the reward row. Both reward methods share one flag, so a run gives only one of them.
 */
#include "Scripts/Track/FinalSection.h"

#include <algorithm>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/TextMesh.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Runner/RunObject.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Services/FirebaseRemoteConfig.h"
#include "Scripts/Track/Chest.h"
#include "Scripts/Track/FinalMultipleObject.h"
#include "Scripts/Track/HighScoreSign.h"
#include "Scripts/Track/Obstacle.h"
#include "Engine/Log/LogFormat.h"

namespace {

constexpr float kObstacleWidth = 4.25f;
constexpr float kBestRewardScale = 0.75f;
constexpr float kBestRewardShrink = 0.75f;
constexpr float kNearFarClip = 250.f;
constexpr float kFarFarClip = 420.f;
constexpr int kKeptRows = 3;  // rows 0..3 keep their base values

// Per best-reward count of the variant with more platforms.
struct PlatformVariant {
  int rows;
  int levelOffset;  // row i gives a cube of level i + 1 + offset
  int bestRewardLevel;
  const char* bestRewardLabel;
  int limitDrop;    // limit row from the highest level: max(L - drop, floor)
  int limitFloor;
  int hiddenDrop;   // hidden cubes aim at L - drop
};
// Indexed by the best-reward count, which must stay within 0..2. The default variant always uses
// entry 0 for its limits, but takes its row count from kDefaultRowCount.
constexpr PlatformVariant kVariants[FinalSection::kMaxBestRewardCount + 1] = {
    {19, 0, 20, "1M", 5, 6, 0},
    {12, 17, 30, "1B", 22, 2, 17},
    {12, 27, 40, "1T", 32, 2, 27},
};

}  // namespace

int FinalSection::ClampedBestRewardCount(int storedCount) {
  const int clamped = std::clamp(storedCount, 0, kMaxBestRewardCount);
  if (clamped != storedCount) {
    engine::Log::Warning("[FinalSection] finalBestRewardReceivedCount " + std::to_string(storedCount) +
                         " clamped to " + std::to_string(clamped));
  }
  return clamped;
}

// The value grows with the square of the row number d, which starts at 1; the three boxes of a row
// share it. Index 4 at count 0 gives d = 2 and (4 - 2) * 7 + 5 = 19. Counts 1 and 2 start further
// along a steeper curve: index 0 at count 1 gives x = 10 and 90 * 3 + 50 = 320.
float FinalSection::BaseObstacleValue(int index, int count) {
  const int d = index / kBoxesPerRow + 1;
  auto curve = [](int x, int factor, int base) { return static_cast<float>((x * x - x) * factor + base); };
  switch (count) {
    case 1:
      return curve(d + 9, 3, 50);
    case 2:
      return curve(d + 18, 6, 200);
    default:
      return curve(d, 7, 5);
  }
}

// The multiplier on fire rate times damage is 2 for one gun, 3 for two or three and 2 again for
// four. No guns give 0.
float FinalSection::PricingValue(float fireRate, float damage, int gunCount) {
  const float n = static_cast<float>(std::clamp(gunCount, 0, kMaxPricedGuns));
  return fireRate * damage * 2.5f * n * (1.f - 0.2f * n);
}

// At count 0, a highest level of 13 gives row 8, while level 9 would give 4 and is raised to the
// floor of 6. At counts 1 and 2 the floor is 2, which lies inside the kept rows.
int FinalSection::LimitRow(int highestOpenedCubeLevel, int count) {
  const PlatformVariant& v = kVariants[std::clamp(count, 0, kMaxBestRewardCount)];
  return std::max(highestOpenedCubeLevel - v.limitDrop, v.limitFloor);
}

// The stored count stays loaded in the default variant as well, so code that builds or prices must
// ask here instead of reading the field.
int FinalSection::ActiveBestRewardCount() const { return moreFinalPlatforms_ ? finalBestRewardReceivedCount : 0; }

void FinalSection::Awake() {
  Claim();
  spawnedChestlist.clear();
}

void FinalSection::Start() {
  if (GeneralControl* control = GeneralControl::Instance()) runObject = control->runObject;
}

// building_ covers the frames before hasSpawnedFinalObtacles is set; without it, enabling the
// object again during the build would start a second set of rows.
void FinalSection::OnEnable() {
  mainCamera = engine::Camera::main();
  if (!hasSpawnedFinalObtacles && !building_) {
    building_ = true;
    StartCoroutine(IEBuild());
  }
}

void FinalSection::PlaceRow(int index, float z) {
  engine::Transform* parent = finalObtaclesParent ? finalObtaclesParent.get() : &transform();
  FinalMultipleObject* row = engine::Instantiate(finalMultipleObstaclePrefab.get(), parent);
  const int offset = moreFinalPlatforms_ ? kVariants[finalBestRewardReceivedCount].levelOffset : 0;
  // Row 0 gives a level 1 cube at count 0 and a level 18 cube at count 1. The row's own Start
  // looks up its reward cube by this level.
  row->level = row->rewardCubeLevel = index + 1 + offset;
  row->transform().SetLocalPosition({0.f, 0.f, z});
  finalMultipleObjects[index] = row;
}

// With the default distances and the previous row at z = 8, the chest stands at 33 and z becomes
// 44.75. The caller then adds 13.25 before placing the row, which lands at 58, 25 beyond the
// chest.
void FinalSection::PlaceChest(const Chest& templ, float& z) {
  engine::Transform* parent = finalObtaclesParent ? finalObtaclesParent.get() : &transform();
  Chest* chest = engine::Instantiate(&templ, transform().position(), engine::Quaternion::identity);
  chest->finalSection = this;
  chest->transform().SetParent(parent);
  chest->transform().SetLocalPosition({0.f, 0.f, z + intervalDistanceChest});
  // The next row stands a chest's distance behind it.
  z += intervalDistanceChest + (intervalDistanceChest - intervalBtwFinalMultipleObs);
  spawnedChestlist.emplace_back(chest);
}

// Erases from the front of the member list, so the list must be ordered by opening and this must
// run once per build. A negative count removes nothing, and one above the size empties the list.
void FinalSection::DropOpenedChests() {
  const int size = static_cast<int>(chestsPrefabList.size());
  if (openedChestCount > size) {
    engine::Log::Warning("[FinalSection] openedChestCount exceeds available chest prefabs. Clamped to avoid index errors.");
  }
  const int n = std::clamp(openedChestCount, 0, size);
  chestsPrefabList.erase(chestsPrefabList.begin(), chestsPrefabList.begin() + n);
}

// The order matters: variant and saved counters first, since they fix the row count and the
// chests, then rows, then numbering, then hidden cubes and prices. Other code runs between the
// frames, so until hasSpawnedFinalObtacles is set the lists may be partly filled.
engine::Routine FinalSection::IEBuild() {
  DataManager* data = DataManager::Instance();
  moreFinalPlatforms_ = FirebaseRemoteConfig::Flag(&FirebaseRemoteConfig::isMoreFinalPlatformVersion);
  // Both variants load both keys: the default one saves them too, and must not erase them.
  if (data) {
    openedChestCount = data->openedChestCount;
    finalBestRewardReceivedCount = ClampedBestRewardCount(data->finalBestRewardReceivedCount);
    hasReceivedPlatformChest = data->hasReceivedPlatformChest;
    progressLoaded_ = true;
  }
  const int count = ActiveBestRewardCount();
  finalMultipleObstacleCount = moreFinalPlatforms_ ? kVariants[count].rows : kDefaultRowCount;
  // Sized up front because PlaceRow writes by index. Entries stay null when there is no row
  // prefab.
  finalMultipleObjects.assign(finalMultipleObstacleCount, nullptr);

  if (moreFinalPlatforms_) {
    currentPlatformChestPrefab = chestPrefabForPlatforms[count];
  } else {
    DropOpenedChests();
  }

  // Starts one interval short because the loop steps before it places: -5.25 + 13.25 puts row 0 at
  // 8 with the default interval.
  float z = kFirstRowZ - intervalBtwFinalMultipleObs;
  if (finalMultipleObstaclePrefab) {
    for (int i = 0; i < finalMultipleObstacleCount; ++i) {
      if (moreFinalPlatforms_) {
        const Chest* platform = currentPlatformChestPrefab.get();
        // openLevel counts from 1, so a chest with openLevel 5 is placed just before row index 4,
        // between the fourth and fifth rows.
        if (platform && platform->openLevel == i + 1 && !hasReceivedPlatformChest) PlaceChest(*platform, z);
      } else {
        for (const engine::Ref<Chest>& templ : chestsPrefabList) {
          if (templ && templ->openLevel == i + 1) PlaceChest(*templ, z);
        }
      }
      z += intervalBtwFinalMultipleObs;
      PlaceRow(i, z);
      if ((i + 1) % ObstaclesPerFrame == 0) co_await engine::NextFrame();
    }
  }

  if (finalBestRewardObject) {
    engine::Transform& reward = finalBestRewardObject->transform();
    reward.SetLocalPosition({0.f, 0.f, z + kBestRewardGap});
    if (moreFinalPlatforms_) {
      reward.SetLocalScale(reward.localScale() * kBestRewardScale);
      GeneralControl* control = GeneralControl::Instance();
      const int level = kVariants[count].bestRewardLevel;
      // The variants' levels start at 20, so level - 1 cannot be negative and only the upper end
      // needs a check. If the list is too short, finalBestRewardCube keeps the cube it already
      // had.
      if (control && level <= static_cast<int>(control->cubePrefabList.size())) {
        finalBestRewardCube = control->cubePrefabList[level - 1];
      }
      if (finalBestRewardCubeObj) {
        for (engine::TextMesh* label : finalBestRewardCubeObj->GetComponentsInChildren<engine::TextMesh>(true)) {
          label->text = kVariants[count].bestRewardLabel;
        }
      }
    }
  }
  // Numbering relies on this search returning the boxes row by row in the order they were placed,
  // three to a row. Inactive ones are included, since leaving one out would shift the index of
  // each box after it.
  finalObtacles.clear();
  if (finalObtaclesParent) {
    for (Obstacle* obstacle : finalObtaclesParent->gameObject().GetComponentsInChildren<Obstacle>(true)) {
      finalObtacles.emplace_back(obstacle);
    }
  }
  // Runs parallel to finalObtacles; both must keep the same length and order, as RowOfObstacle
  // looks up by the obstacle's index.
  rowOfObstacle_.assign(finalObtacles.size(), nullptr);
  co_await engine::NextFrame();

  for (int a = 0; a < static_cast<int>(finalObtacles.size()); ++a) {
    NumberObstacle(a);
    if ((a + 1) % ObstaclesNumberedPerFrame == 0) co_await engine::NextFrame();
  }

  if (finalBestRewardParticleObj) finalBestRewardParticleObj->SetActive(false);
  if (data) openedChestCount = data->openedChestCount;
  // Must be set before the pending price is served: SetFinalObtaclesValues checks this flag and
  // would otherwise just mark itself pending again.
  hasSpawnedFinalObtacles = true;
  building_ = false;
  SetCubesInFinalBoxes();
  if (pricePending_) {
    pricePending_ = false;
    SetFinalObtaclesValues();
  }
}

// Gives the box its index and its base value. RowValue reads finalValue, so prices for rows and
// chests can only be worked out once this has run for the boxes concerned.
void FinalSection::NumberObstacle(int index) {
  Obstacle* obstacle = finalObtacles[index].get();
  if (obstacle == nullptr) return;
  obstacle->finalSection = this;
  obstacle->finalIndex = index;
  obstacle->isFinalObs = true;
  obstacle->gameObject().tag = "obstacle";
  if (auto* box = obstacle->GetComponent<engine::BoxCollider>()) {
    engine::Vector3 size = box->size();
    size.x = kObstacleWidth;
    box->SetSize(size);
  }
  const float value = BaseObstacleValue(index, ActiveBestRewardCount());
  obstacle->finalValue = value;
  obstacle->SetValue(value);
  FinalMultipleObject* row = obstacle->finalMultipleObstacle.get();
  // Falls back to a search up the hierarchy when the row has not linked itself to the obstacle in
  // its Awake.
  if (row == nullptr) row = obstacle->gameObject().GetComponentInParent<FinalMultipleObject>();
  rowOfObstacle_[index] = row;
}

// Returns null for an index outside the table, which includes every index while the table is still
// empty.
FinalMultipleObject* FinalSection::RowOfObstacle(int index) const {
  if (index < 0 || index >= static_cast<int>(rowOfObstacle_.size())) return nullptr;
  return rowOfObstacle_[index].get();
}

// Breaks may come in any order, so a nearer box never lowers the index. It starts at 0, so the
// first row counts as the furthest when nothing has been reported.
void FinalSection::ReportBroken(int index) { lastBrokenIndex = std::max(lastBrokenIndex, index); }

// Picks boxes by a seeded draw, so the same highest level and count hide cubes in the same boxes
// each time. For highest level 15 at count 0, limit is 10, the first 33 boxes are candidates and
// the seed is 0 + 10 + 465 = 475. Adding, removing or reordering draws changes the layout for
// every player.
void FinalSection::SetCubesInFinalBoxes() {
  GeneralControl* control = GeneralControl::Instance();
  const int highest = control ? control->highestOpenedCubeLevel : 0;
  const int count = ActiveBestRewardCount();
  engine::Log::Info("[FinalSection] SetCubesInFinalBoxes: highestOpenedCubeLevel=" + std::to_string(highest) +
                    ", finalBestRewardReceivedCount=" + std::to_string(count));
  const int limit = std::max(highest - kVariants[count].hiddenDrop - 5, 2);
  int boxes = kBoxesPerRow * limit + kBoxesPerRow;
  const int seed = count * 7 + limit + 31 * highest;
  hiddenCubeRandom_.Seed(static_cast<std::uint32_t>(seed));
  engine::Log::Info("[FinalSection] Deterministic seed=" + std::to_string(seed) + " (highestOpenedCubeLevel=" +
                    std::to_string(highest) + ", finalBestRewardReceivedCount=" + std::to_string(count) +
                    ", limitLevel=" + std::to_string(limit) + ")");
  // The clamp decides for high limits: from limit 7 upwards the draw is at least 7, so the number
  // is always 7.
  int cubes = std::clamp(hiddenCubeRandom_.Range(limit, limit + 4), 3, 7);
  boxFinalVersionWillSpawnCubeCount = cubes;
  boxFinalVersionWillSpawnBoxCount = boxes;
  engine::Log::Info("[FinalSection] FinalCubeCount=" + std::to_string(cubes) + ", FinalBoxCount=" + std::to_string(boxes));

  const int visits = std::min(boxes, static_cast<int>(finalObtacles.size()));
  // boxes drops in the loop header, so skipped boxes count as visited too. Since visits is at most
  // boxes, the divisor stays at 1 or more.
  for (int i = 0; i < visits; ++i, --boxes) {
    const float p = hiddenCubeRandom_.Value();
    // The chance is the cubes left over the boxes left, scaled to 0.9, plus 0.1. With 7 cubes and
    // 33 boxes it starts at about 0.29, and it rises as boxes pass without a cube.
    if (p > static_cast<float>(cubes) / static_cast<float>(boxes) * 0.9f + 0.1f) continue;
    Obstacle* obstacle = finalObtacles[i].get();
    if (obstacle == nullptr) continue;
    obstacle->hasCube = true;
    // This second draw happens only for a chosen box. Index 10 lies in row number 4, so with limit
    // 10 its ratio is 0.4.
    if (hiddenCubeRandom_.Value() > 0.5f) {
      obstacle->isCertainLevel = true;
      obstacle->certainLevelRatio = static_cast<float>(i / kBoxesPerRow + 1) / static_cast<float>(limit);
    }
    engine::Log::Info("[FinalSection] SpawnCubeInBox: obstacle index " + std::to_string(i) +
                      " hasCube=true (isCertainLevel=" + engine::LogFormat::Bool(obstacle->isCertainLevel) + ")");
    obstacle->EnsureFinalCubeSpawnerInitialized();
    --cubes;
  }
  boxFinalVersionWillSpawnCubeCount = cubes;
  boxFinalVersionWillSpawnBoxCount = boxes;
}

// The first box of a row speaks for all three. With 23 rows, asking for row 30 reads row 22; with
// no rows the value is 0.
float FinalSection::RowValue(int row) const {
  const int rows = static_cast<int>(finalObtacles.size()) / kBoxesPerRow;
  if (rows == 0) return 0.f;
  const Obstacle* obstacle = finalObtacles[std::clamp(row, 0, rows - 1) * kBoxesPerRow].get();
  return obstacle ? obstacle->finalValue : 0.f;
}

// openLevel 3 averages row indexes 1 and 2: base values of 19 and 47 at count 0 give 33.
float FinalSection::ChestPrice(int openLevel) const {
  // A chest before the first row has no row before it: both sides read row 0.
  return (RowValue(std::max(openLevel - 2, 0)) + RowValue(std::max(openLevel - 1, 0))) * 0.5f;
}

// Rows up to index 3 keep their values, the rows up to limitRow climb evenly to v, and later ones
// rise steeply. With row 3 at 89, v = 289 and limitRow 8, row 5 costs 89 + 200 / 5 * 2 = 169, row
// 8 costs 289 and row 10 costs 289 * 6 = 1734.
void FinalSection::SetFinalObtaclesValues() {
  if (!hasSpawnedFinalObtacles) {
    pricePending_ = true;
    return;
  }
  GeneralControl* control = GeneralControl::Instance();
  const RunObject* runner = runObject ? runObject.get() : (control ? control->runObject.get() : nullptr);
  const Gun* first = runner && !runner->guns.empty() ? runner->guns.front().get() : nullptr;
  const int gunCount = runner ? static_cast<int>(runner->guns.size()) : 0;
  const float v = first ? PricingValue(first->fireRate, first->damage, gunCount) : 0.f;
  const int highest = control ? control->highestOpenedCubeLevel : 0;
  const int count = ActiveBestRewardCount();
  const int limitRow = LimitRow(highest, count);
  engine::Log::Info("HighestCubeLEvel " + std::to_string(highest));
  engine::Log::Info("LimitLevelFinal " + std::to_string(limitRow));
  engine::Log::Info("Limitlevelvalue " + engine::LogFormat::Float(v));

  const float f3 = RowValue(kKeptRows);
  // At count 0 a v no higher than row 3 leaves the base values alone, as the far rows would
  // otherwise cost less than the near ones. At counts 1 and 2 pricing always runs.
  if (count != 0 || v > f3) {
    for (int i = 0; i < static_cast<int>(finalObtacles.size()); ++i) {
      Obstacle* obstacle = finalObtacles[i].get();
      const int a = i / kBoxesPerRow;
      if (obstacle == nullptr || a <= kKeptRows) continue;
      float price = v;
      // Only rows above 3 get here, so this branch needs a limitRow of at least 5 and the divisor
      // is never below 2. A limitRow inside the kept rows sends each far row to the steep branch.
      if (a < limitRow) {
        price = f3 + (v - f3) / static_cast<float>(limitRow - kKeptRows) * static_cast<float>(a - kKeptRows);
      } else if (a > limitRow) {
        price = v * (1.f + 2.5f * static_cast<float>(a - limitRow));
      }
      // No gun can break a box of value 0 or less: it would stand as a wall.
      obstacle->SetValue(std::max(price, 1.f));
    }
  }
  // Chests come after the rows because ChestPrice averages the values of the rows around them.
  for (const engine::Ref<Chest>& chest : spawnedChestlist) {
    if (chest) chest->SetValue(ChestPrice(chest->openLevel));
  }
  if (finalBestRewardParticleObj) finalBestRewardParticleObj->SetActive(true);
}

void FinalSection::GetFinalReward() {
  if (rewardGiven_) return;
  rewardGiven_ = true;
  FinalMultipleObject* row = RowOfObstacle(lastBrokenIndex);
  if (row && row->cubeIns) {
    if (GeneralControl* control = GeneralControl::Instance()) {
      control->StackCube(CubeSpawner::CubeType::NormalCube, row->cubeIns.get());
    }
    // The displayed cube must outlive the StackCube call that takes it as its source, so it is
    // destroyed last.
    row->cubeIns->DestroyMe();
  }
  engine::Log::Info("GetFinalReward");
}

// Takes the shared flag first, so a later GetFinalReward gives nothing. It also moves the player
// on to the next set of platforms: the count rises by one up to 2, and clearing
// hasReceivedPlatformChest lets the next build place that set's chest.
void FinalSection::GetFinalBestReward() {
  if (rewardGiven_) return;
  rewardGiven_ = true;
  if (GeneralControl* control = GeneralControl::Instance(); control && finalBestRewardCube) {
    Cube* reward = finalBestRewardCube.get();
    // A template chosen by level is no scene object: the stack gets a copy of it.
    if (reward->gameObject().isTemplate()) {
      reward = engine::Instantiate(reward);
      reward->gameObject().SetActive(false);
    }
    control->StackCube(CubeSpawner::CubeType::NormalCube, reward);
  }
  if (finalBestRewardCubeObj) {
    engine::Tweens::Scale(finalBestRewardCubeObj->transform(), 0.f, kBestRewardShrink).SetEase(engine::Ease::InBack);
  }
  // With more platforms, ActiveBestRewardCount changes from here on while the rows standing were
  // built for the old count, so pricing has to be done before this.
  if (finalBestRewardReceivedCount < kMaxBestRewardCount) ++finalBestRewardReceivedCount;
  hasReceivedPlatformChest = false;
  if (HighScoreSign* sign = HighScoreSign::Instance()) sign->ResetHighScore();
}

engine::GameObject* FinalSection::GetLastBrokenFinalMultipleObstacle() const {
  FinalMultipleObject* row = RowOfObstacle(lastBrokenIndex);
  return row ? &row->gameObject() : nullptr;
}

// Works through the distances in order, at most one per frame, and stops acting once the runner is
// past the section's origin. With the default list, coming within 45 sets the far clip plane to
// 250 and within 25 to 420; the other steps only advance the index. The index advances even
// without a camera.
void FinalSection::Update() {
  const int passed = distanceCheckingIndex;
  if (!runObject || passed >= static_cast<int>(distancePointWithRunobject.size()) || passed >= 5) return;
  const float dz = transform().position().z - runObject->transform().position().z;
  if (dz < 0.f || dz > distancePointWithRunobject[passed]) return;
  distanceCheckingIndex = passed + 1;
  engine::Camera* camera = mainCamera.get();
  if (camera == nullptr) return;
  if (distanceCheckingIndex == 3) camera->farClipPlane = kNearFarClip;
  if (distanceCheckingIndex == 4) camera->farClipPlane = kFarFarClip;
}

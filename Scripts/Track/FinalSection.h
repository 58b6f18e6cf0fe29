#pragma once
// The end of the runner track: builds the rows of numbered boxes when the runner section
// begins, prices the far rows from the guns carried at the finish line, hides cubes in some
// boxes, and hands out the reward of the furthest row broken (or the best reward).
#include <array>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Routine.h"
#include "Scripts/Utils/SceneSingleton.h"

namespace engine {
class Camera;
}
class Chest;
class Cube;
class FinalMultipleObject;
class Obstacle;
class RunObject;

class FinalSection : public engine::Behaviour, public SceneSingleton<FinalSection> {
 public:
  static constexpr int ObstaclesPerFrame = 4;
  static constexpr int ObstaclesNumberedPerFrame = 10;
  static constexpr int kDefaultRowCount = 23;
  static constexpr int kMaxBestRewardCount = 2;
  static constexpr int kBoxesPerRow = 3;
  static constexpr float kFirstRowZ = 8.f;
  static constexpr float kBestRewardGap = 24.f;
  // The pricing factor n(1 - 0.2n) falls to zero at five guns; beyond four it stays at four's.
  static constexpr int kMaxPricedGuns = 4;

  engine::Ref<engine::Transform> finalObtaclesParent;
  engine::Ref<Cube> finalBestRewardCube;
  engine::Ref<engine::GameObject> finalBestRewardObject;
  engine::Ref<FinalMultipleObject> finalMultipleObstaclePrefab;
  engine::Ref<engine::GameObject> finalBestRewardCubeObj;
  engine::Ref<engine::GameObject> finalBestRewardParticleObj;
  int finalMultipleObstacleCount = 0;
  std::vector<engine::Ref<Chest>> chestsPrefabList;
  std::array<engine::Ref<Chest>, kMaxBestRewardCount + 1> chestPrefabForPlatforms;
  int lastBrokenIndex = 0;
  int openedChestCount = 0;
  int finalBestRewardReceivedCount = 0;
  bool hasReceivedPlatformChest = false;
  std::vector<engine::Ref<Obstacle>> finalObtacles;
  std::vector<engine::Ref<FinalMultipleObject>> finalMultipleObjects;
  bool hasSpawnedFinalObtacles = false;
  int boxFinalVersionWillSpawnCubeCount = 0;
  int boxFinalVersionWillSpawnBoxCount = 0;
  engine::Ref<RunObject> runObject;
  float intervalBtwFinalMultipleObs = 13.25f;
  float intervalDistanceChest = 25.f;
  engine::Ref<Chest> currentPlatformChestPrefab;
  std::vector<float> distancePointWithRunobject{100.f, 60.f, 45.f, 25.f, 10.f};
  int distanceCheckingIndex = 0;
  engine::Ref<engine::Camera> mainCamera;
  std::vector<engine::Ref<Chest>> spawnedChestlist;

  FinalSection() = default;
  FinalSection(const FinalSection&) = default;
  ~FinalSection() override = default;

  // Value of final obstacle `index` before pricing, for best-reward count `count`.
  static float BaseObstacleValue(int index, int count);
  // The pricing target V for the first gun's fire rate and damage and the guns carried.
  static float PricingValue(float fireRate, float damage, int gunCount);
  // The row from which far rows are priced at V, for the highest opened cube level.
  static int LimitRow(int highestOpenedCubeLevel, int count);
  // The best-reward count as the store holds it, clamped to 0..2 (a log line when it was not).
  static int ClampedBestRewardCount(int storedCount);

  // The count the running variant prices and builds with (0 in the default variant).
  int ActiveBestRewardCount() const;
  // The current value of the boxes of row `row` (clamped into the rows built).
  float RowValue(int row) const;
  // What a chest opening at `openLevel` costs: the mean of the rows before and after it.
  float ChestPrice(int openLevel) const;

  // The saved counters have been read (when building begins); until then they are not the
  // player's and must not be saved.
  bool progressLoaded() const { return progressLoaded_; }

  void SetFinalObtaclesValues();
  // Gives the furthest broken row's reward cube; once per run, later calls do nothing.
  void GetFinalReward();
  // Gives the best reward; once per run.
  void GetFinalBestReward();
  engine::GameObject* GetLastBrokenFinalMultipleObstacle() const;
  void SetCubesInFinalBoxes();
  // A final obstacle or box of index `index` broke; the furthest broken one counts.
  void ReportBroken(int index);
  // The row holding final obstacle `index`, from the table built when they were numbered.
  FinalMultipleObject* RowOfObstacle(int index) const;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void Update() override;

 private:
  engine::Routine IEBuild();
  void NumberObstacle(int index);
  void PlaceRow(int index, float z);
  // A copy of `templ` before the next row; `z` moves on past it.
  void PlaceChest(const Chest& templ, float& z);
  // The default variant offers the chests not opened in earlier levels.
  void DropOpenedChests();

  std::vector<engine::Ref<FinalMultipleObject>> rowOfObstacle_;
  // The hidden cubes draw from their own generator, so the shared one stays independent of
  // the player's progress.
  engine::Random hiddenCubeRandom_;
  bool rewardGiven_ = false;
  bool progressLoaded_ = false;
  bool building_ = false;
  bool moreFinalPlatforms_ = false;
  // The finish line was crossed before the rows were numbered: price them when they are.
  bool pricePending_ = false;
};

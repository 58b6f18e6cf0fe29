#pragma once
// The player's saved progress of one level scene: loaded when the scene starts, written
// back at level end, at the start of the upgrade section, on upgrades and on quit.
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Math.h"
#include "Scripts/Utils/SceneSingleton.h"

class DataManager : public engine::Behaviour, public SceneSingleton<DataManager> {
 public:
  enum class UpgradeType { addMan = 0, mergeMan = 1, income = 2 };

  int addHumanIndex = 1;
  int mergeHumanIndex = 1;
  int incomeIndex = 1;
  int rainbowCubeCount = 0;
  int bombCubeCount = 0;
  int highestOpenedCubeLevel = 0;
  int starCapacityCount = 0;
  int openedChestCount = 0;
  int highestOpenedGunLevel = 0;
  int finalBestRewardReceivedCount = 0;
  float income = 1.f;
  float minCanOpenCubeLevel2 = 0.f;
  std::vector<int> cubeStackedLevelOrderArray;
  std::vector<int> cubeInMergeFieldLevelOrderArray;
  std::vector<engine::Vector3> cubeInMergeFieldPositionArray;
  std::vector<engine::Vector3> cubeInMergeFieldRotationArray;
  bool canOpenDoubleGunSideButton = false;
  bool canOpenCapacitySideButton = false;
  bool canOpenInfiniteCubeSideButton = false;
  bool hasReceivedPlatformChest = false;

  DataManager() = default;
  DataManager(const DataManager&) = default;
  ~DataManager() override = default;

  void Load();
  void Save();
  void SaveStackedCube();
  void SaveCubeDataInMergeField();
  int GetCost(UpgradeType upgradeType) const;
  void AddLevel(UpgradeType upgradeType);
  void AddRewardedLevel(UpgradeType upgradeType);

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;
};

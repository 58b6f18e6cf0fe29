#include "Scripts/Progress/DataManager.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Storage/SettingsStore.h"
#include "Scripts/Progress/PlayerPrefsX.h"

namespace {

engine::SettingsStore& Store() { return engine::Engine::Current().settings(); }

// Prices are whole coins: the single-precision product truncated toward zero, saturated so
// that an absurd upgrade level cannot overflow.
int Price(std::int64_t polynomial, float factor) {
  const float value = static_cast<float>(polynomial) * factor;
  if (value >= static_cast<float>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(value);
}

}  // namespace

DataManager::~DataManager() {
  if (instance == this) instance = nullptr;
}

void DataManager::Awake() {
  instance = this;
  Load();
}

void DataManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void DataManager::Load() {
  auto& store = Store();
  addHumanIndex = store.GetInt("addHumanIndex", 1);
  mergeHumanIndex = store.GetInt("mergeHumanIndex", 1);
  income = store.GetFloat("income", 1.f);
  incomeIndex = store.GetInt("incomeIndex", 1);
  cubeStackedLevelOrderArray = PlayerPrefsX::GetIntArray("cubeStackedLevelOrderArray", 1, 5);
  cubeInMergeFieldLevelOrderArray =
      PlayerPrefsX::GetIntArray("cubeInMergeFieldLevelOrderArray", 0, 0);
  cubeInMergeFieldPositionArray =
      PlayerPrefsX::GetVector3Array("cubeInMergeFieldPositionArray", engine::Vector3{}, 0);
  cubeInMergeFieldRotationArray =
      PlayerPrefsX::GetVector3Array("cubeInMergeFieldRotationArray", engine::Vector3{}, 0);
  rainbowCubeCount = store.GetInt("rainbowCubeCount", 0);
  bombCubeCount = store.GetInt("bombCubeCount", 0);
  highestOpenedCubeLevel = store.GetInt("highestOpenedCubeLevel", 4);
  canOpenDoubleGunSideButton = PlayerPrefsX::GetBool("canOpenDoubleGunSideButton", false);
  canOpenCapacitySideButton = PlayerPrefsX::GetBool("canOpenCapacitySideButton", false);
  canOpenInfiniteCubeSideButton = PlayerPrefsX::GetBool("canOpenInfiniteCubeSideButton", false);
  starCapacityCount = store.GetInt("starCapacityCount", 3);
  openedChestCount = store.GetInt("openedChestCount", 0);
  minCanOpenCubeLevel2 = store.GetFloat("minCanOpenCubeLevel2", 1.f);
  highestOpenedGunLevel = store.GetInt("highestOpenedGunLevel", 1);
  finalBestRewardReceivedCount = store.GetInt("finalBestRewardReceivedCount", 0);
  hasReceivedPlatformChest = PlayerPrefsX::GetBool("hasReceivedPlatformChest", false);
}

void DataManager::Save() {
  auto& store = Store();
  store.SetInt("addHumanIndex", addHumanIndex);
  store.SetInt("mergeHumanIndex", mergeHumanIndex);
  store.SetFloat("income", income);
  store.SetInt("incomeIndex", incomeIndex);

  SaveStackedCube();

  // GeneralControl's highestOpenedCubeLevel is copied into the field here.
  store.SetInt("highestOpenedCubeLevel", highestOpenedCubeLevel);

  // UIManager's three side-offer flags are copied into the fields here.
  PlayerPrefsX::SetBool("canOpenDoubleGunSideButton", canOpenDoubleGunSideButton);
  PlayerPrefsX::SetBool("canOpenCapacitySideButton", canOpenCapacitySideButton);
  PlayerPrefsX::SetBool("canOpenInfiniteCubeSideButton", canOpenInfiniteCubeSideButton);

  store.SetInt("starCapacityCount", starCapacityCount);

  // The final section, when the scene has one, writes openedChestCount,
  // finalBestRewardReceivedCount and hasReceivedPlatformChest here.

  // GeneralControl's minCanOpenCubeLevel2 is copied into the field here.
  store.SetFloat("minCanOpenCubeLevel2", minCanOpenCubeLevel2);

  // GunManager, when the scene has one, gives highestOpenedGunLevel here.
}

void DataManager::SaveStackedCube() {
  // The levels come from GeneralControl's cubeListStacked, and the two counts from the
  // lengths of its rainbow and bomb lists, once the section controller exists.
  PlayerPrefsX::SetIntArray("cubeStackedLevelOrderArray", cubeStackedLevelOrderArray);
  Store().SetInt("rainbowCubeCount", rainbowCubeCount);
  Store().SetInt("bombCubeCount", bombCubeCount);
}

void DataManager::SaveCubeDataInMergeField() {
  // The three arrays are built from GeneralControl's cubeListInMergeField (level, world
  // position, local Euler angles) once the section controller exists.
  PlayerPrefsX::SetIntArray("cubeInMergeFieldLevelOrderArray", cubeInMergeFieldLevelOrderArray);
  PlayerPrefsX::SetVector3Array("cubeInMergeFieldPositionArray", cubeInMergeFieldPositionArray);
  PlayerPrefsX::SetVector3Array("cubeInMergeFieldRotationArray", cubeInMergeFieldRotationArray);
  engine::Log::Info("DataSaveCube " + std::to_string(cubeInMergeFieldLevelOrderArray.size()));
}

int DataManager::GetCost(UpgradeType upgradeType) const {
  switch (upgradeType) {
    case UpgradeType::addMan: {
      const std::int64_t l = addHumanIndex;
      return Price(2 * l * l - 2 * l + 1, 2.4f) + 7;
    }
    case UpgradeType::mergeMan: {
      const std::int64_t l = mergeHumanIndex;
      return Price(5 * l * l - 5 * l + 8, 5.f);
    }
    case UpgradeType::income: {
      const std::int64_t l = incomeIndex;
      return Price(8 * l * l - 8 * l + 8, 3.5f);
    }
  }
  return 0;
}

void DataManager::AddLevel(UpgradeType upgradeType) {
  switch (upgradeType) {
    case UpgradeType::addMan:
      addHumanIndex += 1;
      break;
    case UpgradeType::mergeMan:
      mergeHumanIndex += 1;
      break;
    case UpgradeType::income:
      income += 0.1f;
      incomeIndex += 1;
      break;
  }
}

void DataManager::AddRewardedLevel(UpgradeType upgradeType) {
  switch (upgradeType) {
    case UpgradeType::addMan:
      addHumanIndex += 3;
      break;
    case UpgradeType::mergeMan:
      mergeHumanIndex += 1;
      break;
    case UpgradeType::income:
      break;
  }
}

void DataManager::OnApplicationQuit() {
  // An unfinished run loses its stack: when GameManager's levelSuccess is false and
  // GeneralControl is in its runner section, GeneralControl's cubeListStacked is emptied here.
  Save();
}

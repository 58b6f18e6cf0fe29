/*
 * Moves the player's progress between the settings store and this object's fields, collects live
 * values from the scene's singletons before writing them, and prices the upgrades. One table ties
 * each key to a field and a save step: Load walks the whole table, while Save goes step by step so
 * that a field is refreshed before its step is written. When a source singleton is absent, its
 * step either writes the field as it stands or is skipped. The merge-field arrays are not part of
 * Save; SaveCubeDataInMergeField alone writes them.
 */
#include "Scripts/Progress/DataManager.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>

#include "Engine/Core/Log.h"
#include "Engine/Core/Transform.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Progress/SavedKeys.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Track/FinalSection.h"
#include "Scripts/Upgrade/GunManager.h"

namespace {

// Prices are whole coins: the single-precision product truncated toward zero, saturated so
// that an absurd upgrade level cannot overflow.
int Price(std::int64_t polynomial, float factor) {
  const float value = static_cast<float>(polynomial) * factor;
  // The largest int rounds up to 2147483648 as a float, so this comparison catches every positive
  // product that would not fit; converting such a float to int is undefined.
  if (value >= static_cast<float>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(value);
}

}  // namespace

void DataManager::Awake() {
  Claim();
  Load();
}

void DataManager::OnDestroy() { Release(); }

namespace {

// Which moment of Save writes a key; Load reads every key of the table in table order.
enum class SaveStep { Upgrades, Stack, MergeField, CubeLevel, SideOffers, Capacity, FinalSection, Floor, Gun };

// Key and Field are deduced per row, so each row keeps its exact key type, which selects the
// SavedKeys::Read and Write overloads at compile time.
template <class Key, class Field>
struct Binding {
  const Key* key;
  Field DataManager::*field;
  SaveStep step;
};

// A tuple rather than an array, because the rows differ in type. A field without a row is neither
// loaded nor saved, and a new SaveStep reaches the store only through a WriteStep call of its own.
constexpr auto kSavedFields = std::tuple{
    Binding{&SavedKeys::addHumanIndex, &DataManager::addHumanIndex, SaveStep::Upgrades},
    Binding{&SavedKeys::mergeHumanIndex, &DataManager::mergeHumanIndex, SaveStep::Upgrades},
    Binding{&SavedKeys::income, &DataManager::income, SaveStep::Upgrades},
    Binding{&SavedKeys::incomeIndex, &DataManager::incomeIndex, SaveStep::Upgrades},
    Binding{&SavedKeys::cubeStackedLevelOrderArray, &DataManager::cubeStackedLevelOrderArray, SaveStep::Stack},
    Binding{&SavedKeys::cubeInMergeFieldLevelOrderArray, &DataManager::cubeInMergeFieldLevelOrderArray,
            SaveStep::MergeField},
    Binding{&SavedKeys::cubeInMergeFieldPositionArray, &DataManager::cubeInMergeFieldPositionArray,
            SaveStep::MergeField},
    Binding{&SavedKeys::cubeInMergeFieldRotationArray, &DataManager::cubeInMergeFieldRotationArray,
            SaveStep::MergeField},
    Binding{&SavedKeys::rainbowCubeCount, &DataManager::rainbowCubeCount, SaveStep::Stack},
    Binding{&SavedKeys::bombCubeCount, &DataManager::bombCubeCount, SaveStep::Stack},
    Binding{&SavedKeys::highestOpenedCubeLevel, &DataManager::highestOpenedCubeLevel, SaveStep::CubeLevel},
    Binding{&SavedKeys::canOpenDoubleGunSideButton, &DataManager::canOpenDoubleGunSideButton, SaveStep::SideOffers},
    Binding{&SavedKeys::canOpenCapacitySideButton, &DataManager::canOpenCapacitySideButton, SaveStep::SideOffers},
    Binding{&SavedKeys::canOpenInfiniteCubeSideButton, &DataManager::canOpenInfiniteCubeSideButton,
            SaveStep::SideOffers},
    Binding{&SavedKeys::starCapacityCount, &DataManager::starCapacityCount, SaveStep::Capacity},
    Binding{&SavedKeys::openedChestCount, &DataManager::openedChestCount, SaveStep::FinalSection},
    Binding{&SavedKeys::minCanOpenCubeLevel2, &DataManager::minCanOpenCubeLevel2, SaveStep::Floor},
    Binding{&SavedKeys::highestOpenedGunLevel, &DataManager::highestOpenedGunLevel, SaveStep::Gun},
    Binding{&SavedKeys::finalBestRewardReceivedCount, &DataManager::finalBestRewardReceivedCount,
            SaveStep::FinalSection},
    Binding{&SavedKeys::hasReceivedPlatformChest, &DataManager::hasReceivedPlatformChest, SaveStep::FinalSection},
};

// The fold visits the rows in table order and writes those of the given step; void() merely gives
// the conditional's other branch a matching type. Stack, for example, writes three keys: the level
// array, the rainbow count and the bomb count.
void WriteStep(const DataManager& data, SaveStep step) {
  std::apply(
      [&](const auto&... binding) {
        ((binding.step == step ? SavedKeys::Write(*binding.key, data.*binding.field) : void()), ...);
      },
      kSavedFields);
}

}  // namespace

// A key missing from the store brings its default from SavedKeys, which replaces the member
// initializer: highestOpenedCubeLevel becomes 4, not 0.
void DataManager::Load() {
  std::apply([&](const auto&... binding) { ((this->*binding.field = SavedKeys::Read(*binding.key)), ...); },
             kSavedFields);
}

void DataManager::Save() {
  WriteStep(*this, SaveStep::Upgrades);
  SaveStackedCube();
  GeneralControl* control = GeneralControl::Instance();
  if (control) highestOpenedCubeLevel = control->highestOpenedCubeLevel;
  WriteStep(*this, SaveStep::CubeLevel);
  // The side-offer flags pass through UIManager unchanged until its offers exist.
  WriteStep(*this, SaveStep::SideOffers);
  WriteStep(*this, SaveStep::Capacity);
  // The section's counters are copied only once it reports its progress loaded. Until then the
  // whole step is skipped, so the stored values are not overwritten by counters that have yet to
  // be filled.
  if (FinalSection* section = FinalSection::Instance(); section && section->progressLoaded()) {
    openedChestCount = section->openedChestCount;
    finalBestRewardReceivedCount = section->finalBestRewardReceivedCount;
    hasReceivedPlatformChest = section->hasReceivedPlatformChest;
    WriteStep(*this, SaveStep::FinalSection);
  }
  if (control) minCanOpenCubeLevel2 = control->minCanOpenCubeLevel2;
  WriteStep(*this, SaveStep::Floor);
  if (GunManager* guns = GunManager::Instance()) {
    highestOpenedGunLevel = guns->highestOpenedGunLevel;
    WriteStep(*this, SaveStep::Gun);
  }
}

// Without a GeneralControl the fields are written as they stand, so its absence does not empty the
// saved stack. With one, an empty list is stored as an empty array, which later loads as empty and
// not as the five default cubes, because the key then exists.
void DataManager::SaveStackedCube() {
  if (GeneralControl* control = GeneralControl::Instance()) {
    cubeStackedLevelOrderArray.clear();
    for (const auto& cube : control->cubeListStacked) {
      if (cube) cubeStackedLevelOrderArray.push_back(cube->level);
    }
    rainbowCubeCount = static_cast<int>(control->cubeListRainbow.size());
    bombCubeCount = static_cast<int>(control->cubeListBomb.size());
  }
  WriteStep(*this, SaveStep::Stack);
}

void DataManager::SaveCubeDataInMergeField() {
  if (GeneralControl* control = GeneralControl::Instance()) {
    // The three arrays run in parallel: entry i of each describes the same cube. They are cleared
    // together, and a skipped cube adds to none of them.
    cubeInMergeFieldLevelOrderArray.clear();
    cubeInMergeFieldPositionArray.clear();
    cubeInMergeFieldRotationArray.clear();
    for (const auto& cube : control->cubeListInMergeField) {
      if (!cube) continue;
      cubeInMergeFieldLevelOrderArray.push_back(cube->level);
      cubeInMergeFieldPositionArray.push_back(cube->transform().position());
      // The angles are local while the position comes from position(), so code that restores a
      // cube has to apply each in the same way.
      cubeInMergeFieldRotationArray.push_back(cube->transform().localEulerAngles());
    }
  }
  WriteStep(*this, SaveStep::MergeField);
  engine::Log::Info("DataSaveCube " + std::to_string(cubeInMergeFieldLevelOrderArray.size()));
}

// Prices the next purchase from the current index, so it has to be read before AddLevel raises
// that index. For addMan at index 3 the polynomial is 18 - 6 + 1 = 13, 13 * 2.4 = 31.2 truncates
// to 31, and the 7 added afterwards gives 38.
int DataManager::GetCost(UpgradeType upgradeType) const {
  switch (upgradeType) {
    case UpgradeType::addMan: {
      // 64 bits, since 2 * l * l no longer fits a 32-bit int from index 32768 on.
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

// Changes the fields only; the store follows at the next Save, and no money is taken here.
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
      // Three indices at once also move the price along: from index 1 to 4 the next addMan goes
      // from 9 to 67.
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
  // An unfinished run loses its stack, as a lost level does.
  GameManager* game = GameManager::Instance();
  GeneralControl* control = GeneralControl::Instance();
  // Without a GameManager the run counts as unfinished. The list must be emptied before Save,
  // which copies it into the level array.
  if (control && control->sectionType == GeneralControl::SectionType::RunSection && !(game && game->levelSuccess)) {
    control->cubeListStacked.clear();
  }
  Save();
}

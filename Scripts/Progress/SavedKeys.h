#pragma once
// Every key the game keeps in the settings store, with its type and its default on load, in
// one table. Code reads and writes a key only through these constants, so a name or a default
// is never written twice by hand.
#include <span>
#include <vector>

#include "Engine/Core/Math.h"

namespace SavedKeys {

struct IntKey {
  const char* name;
  int defaultValue;
};
struct FloatKey {
  const char* name;
  float defaultValue;
};
// Stored as an int: 1 is true, anything else false.
struct BoolKey {
  const char* name;
  bool defaultValue;
};
// A missing array loads as defaultSize entries of defaultValue.
struct IntArrayKey {
  const char* name;
  int defaultValue;
  int defaultSize;
};
struct Vector3ArrayKey {
  const char* name;
  engine::Vector3 defaultValue;
  int defaultSize;
};

int Read(const IntKey& key);
float Read(const FloatKey& key);
bool Read(const BoolKey& key);
std::vector<int> Read(const IntArrayKey& key);
std::vector<engine::Vector3> Read(const Vector3ArrayKey& key);
void Write(const IntKey& key, int value);
void Write(const FloatKey& key, float value);
void Write(const BoolKey& key, bool value);
void Write(const IntArrayKey& key, std::span<const int> value);
void Write(const Vector3ArrayKey& key, std::span<const engine::Vector3> value);

// Money and level sequencing, written by the level flow itself.
inline constexpr FloatKey allMoney{"allMoney", 0.f};
inline constexpr FloatKey allScore{"allScore", 0.f};
inline constexpr FloatKey levelScore{"levelScore", 0.f};
// 0 sends the boot scene to the first level scene.
inline constexpr IntKey LEVELID{"LEVELID", 0};
inline constexpr IntKey isLastLevel{"isLastLevel", 0};
inline constexpr IntKey extraLevelCount{"extraLevelCount", 0};
inline constexpr IntArrayKey levelIndexLast4{"levelIndexLast4", 0, 4};

// The progress DataManager loads and saves.
inline constexpr IntKey addHumanIndex{"addHumanIndex", 1};
inline constexpr IntKey mergeHumanIndex{"mergeHumanIndex", 1};
inline constexpr FloatKey income{"income", 1.f};
inline constexpr IntKey incomeIndex{"incomeIndex", 1};
inline constexpr IntArrayKey cubeStackedLevelOrderArray{"cubeStackedLevelOrderArray", 1, 5};
inline constexpr IntArrayKey cubeInMergeFieldLevelOrderArray{"cubeInMergeFieldLevelOrderArray", 0, 0};
inline constexpr Vector3ArrayKey cubeInMergeFieldPositionArray{"cubeInMergeFieldPositionArray", {}, 0};
inline constexpr Vector3ArrayKey cubeInMergeFieldRotationArray{"cubeInMergeFieldRotationArray", {}, 0};
inline constexpr IntKey rainbowCubeCount{"rainbowCubeCount", 0};
inline constexpr IntKey bombCubeCount{"bombCubeCount", 0};
inline constexpr IntKey highestOpenedCubeLevel{"highestOpenedCubeLevel", 4};
inline constexpr BoolKey canOpenDoubleGunSideButton{"canOpenDoubleGunSideButton", false};
inline constexpr BoolKey canOpenCapacitySideButton{"canOpenCapacitySideButton", false};
inline constexpr BoolKey canOpenInfiniteCubeSideButton{"canOpenInfiniteCubeSideButton", false};
inline constexpr IntKey starCapacityCount{"starCapacityCount", 3};
inline constexpr IntKey openedChestCount{"openedChestCount", 0};
inline constexpr FloatKey minCanOpenCubeLevel2{"minCanOpenCubeLevel2", 1.f};
inline constexpr IntKey highestOpenedGunLevel{"highestOpenedGunLevel", 1};
inline constexpr IntKey finalBestRewardReceivedCount{"finalBestRewardReceivedCount", 0};
inline constexpr BoolKey hasReceivedPlatformChest{"hasReceivedPlatformChest", false};
// Kept by the final section's high-score sign itself, not by DataManager.
inline constexpr FloatKey highScore{"highScore", 0.f};
// The first levels' hint lines the player has done, one bit each (HintLines::Hint).
inline constexpr IntKey tutorialHintsDone{"tutorialHintsDone", 0};

}  // namespace SavedKeys

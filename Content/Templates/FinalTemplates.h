#pragma once
// The templates of the final section: one row of three numbered boxes with its reward
// display, the box a final box hides its cube in, and the chests between the rows.
#include <array>
#include <span>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Object.h"

class Chest;
class CubeSpawner;
class FinalMultipleObject;

class FinalTemplates : public engine::EngineSystem {
 public:
  static FinalTemplates& Get();

  engine::Ref<CubeSpawner> finalCubeBox;
  engine::Ref<FinalMultipleObject> row;
  // The chests every player meets in this order, one dropped for each chest opened in an
  // earlier level; and the platform chest by best-reward count.
  std::vector<engine::Ref<Chest>> chests;
  std::array<engine::Ref<Chest>, 3> platformChests;

  // What a chest holds and where it stands.
  struct ChestContents {
    int openLevel;
    std::vector<int> normalCubeLevels;
    int rainbowCubes;
    int bombCubes;
  };
  static std::span<const ChestContents> DefaultChests();
  static std::span<const ChestContents> PlatformChests();

  // The final section widens every box's collider to this.
  static constexpr float kBoxWidth = 4.25f;
  // Boxes across the final floor with a gap between them wide enough for a runner of two
  // guns (4.5 units) to drive down the middle column it shoots, so that how far a run gets
  // follows the guns' strength; wider runners need spread shots to clear the side boxes.
  static constexpr float kBoxSpacing = 5.f;
  // The reward display stands beside the row, off the runner's path.
  static constexpr float kRewardX = -8.f;

  static FinalMultipleObject* BuildRow(CubeSpawner* hidden);
  static Chest* BuildChest(const ChestContents& contents);

  // The chest's collider spans the row, so the runner cannot steer past a closed chest.
  static constexpr float kChestWidth = 2.f * kBoxSpacing + kBoxWidth;

 private:
  void Build();
};

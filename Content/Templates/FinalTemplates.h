#pragma once
// The templates of the final section: one row of three numbered boxes with its reward
// display, and the box a final box hides its cube in.
#include "Engine/Core/Engine.h"
#include "Engine/Core/Object.h"

class CubeSpawner;
class FinalMultipleObject;

class FinalTemplates : public engine::EngineSystem {
 public:
  static FinalTemplates& Get();

  engine::Ref<CubeSpawner> finalCubeBox;
  engine::Ref<FinalMultipleObject> row;

  // Boxes side by side across the final floor.
  static constexpr float kBoxSpacing = 4.25f;
  // The reward display stands beside the row, off the runner's path.
  static constexpr float kRewardX = -8.f;

  static FinalMultipleObject* BuildRow(CubeSpawner* hidden);

 private:
  void Build();
};

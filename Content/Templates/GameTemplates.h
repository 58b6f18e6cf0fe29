#pragma once
// The object templates ("prefabs") the level scenes copy. They are built once per engine and
// survive scene loads; each kind has its own builder below.
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Object.h"

class Cannon;
class Cube;
class Gun;

class GameTemplates : public engine::EngineSystem {
 public:
  // The current engine's templates, built on first use.
  static GameTemplates& Get();

  engine::Ref<engine::GameObject> hitObstaclePunishmentText;
  engine::Ref<engine::GameObject> mergeCubeEffect1;
  engine::Ref<engine::GameObject> mergeCubeEffect2;
  engine::Ref<engine::GameObject> stackEffect;
  // Level 1 at index 0.
  std::vector<engine::Ref<Cube>> cubes;
  engine::Ref<Cube> rainbowCube;
  engine::Ref<Cube> bombCube;
  // In ascending order of opening level.
  std::vector<engine::Ref<Gun>> guns;
  engine::Ref<Cannon> cannon;
  engine::Ref<engine::GameObject> bullet;
  engine::Ref<engine::GameObject> comboText;
  // Reward list items of the offer panels: a cube picture with a count badge.
  engine::Ref<engine::GameObject> giftCubeItem;
  engine::Ref<engine::GameObject> giftRainbowCubeItem;
  engine::Ref<engine::GameObject> giftBombCubeItem;

 private:
  void Build();
  static engine::GameObject* BuildPunishmentText();
  static engine::GameObject* BuildEffect(const char* name, engine::Color color, int burstCount);
  static engine::GameObject* BuildBullet();
  static engine::GameObject* BuildComboText();
  static engine::GameObject* BuildGiftItem(const char* name, engine::Color color, const char* mark);
};

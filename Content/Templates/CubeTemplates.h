#pragma once
// The cube templates: one per level 1..50 (colour per level, its number on its faces, a black
// outline), and the rainbow and bomb cubes.
#include <vector>

#include "Engine/Core/Object.h"

class Cube;

class CubeTemplates {
 public:
  static constexpr float kCubeSize = 1.f;

  static std::vector<engine::Ref<Cube>> BuildLevels();
  static Cube* BuildRainbow();
  static Cube* BuildBomb();
  // The main colour of a level's cube: neighbouring levels never look alike.
  static engine::Color LevelColor(int level);
};

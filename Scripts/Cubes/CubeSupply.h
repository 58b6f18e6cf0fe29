#pragma once
// The level formulas of the cube supply, all driven by M, the highest level lying in the merge
// field: the levels handed out in the runner and by the infinite-cube boost, and the floor
// below which no cube is worth holding. Single precision, truncation toward zero.
namespace engine {
class Random;
}

class CubeSupply {
 public:
  static int GetRandomCubeLevel(int highestLevel, bool isCertainValue, float ratio, engine::Random& random);
  static int GetRandomCubeLevelForInfiniteBoost(int highestLevel, engine::Random& random);
  static float GetMinCanOpenCubeLevel(int highestLevel);
};

#include "Scripts/Cubes/CubeSupply.h"

#include <gtest/gtest.h>

#include <set>

#include "Engine/Core/Random.h"

namespace {

struct RangeCase {
  int highest;
  bool certain;
  float ratio;
  int lowest, highestLevel;  // every result lies in [lowest, highestLevel], the lowest is reached
};

TEST(CubeSupplyTest, RunnerLevelsFollowTheHighestLevelInTheField) {
  const RangeCase cases[] = {
      {10, false, 0.f, 2, 6},   // 25..60 % of 10
      {8, true, 1.f, 4, 4},     // 60 % of 8, truncated
      {25, false, 0.f, 14, 18}, // the high range: 14 .. 18.5
      {12, true, 0.f, 3, 3},    // low of the high range: 3.5
      {0, false, 0.f, 1, 1},    // an empty field still hands out level 1
      {1, false, 0.f, 1, 1},    // never level 0
      {3, true, 0.f, 1, 1},     // 0.75 truncates to 0, which becomes 1
  };
  engine::Random random(7);
  for (const auto& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) seen.insert(CubeSupply::GetRandomCubeLevel(c.highest, c.certain, c.ratio, random));
    EXPECT_EQ(*seen.begin(), c.lowest) << "M " << c.highest;
    EXPECT_LE(*seen.rbegin(), c.highestLevel) << "M " << c.highest;
  }
}

TEST(CubeSupplyTest, TheBoostHandsOutSmallerCubesThanTheRunner) {
  engine::Random random(11);
  std::set<int> low, high;
  for (int i = 0; i < 400; ++i) {
    low.insert(CubeSupply::GetRandomCubeLevelForInfiniteBoost(10, random));   // 30..53 % of 10
    high.insert(CubeSupply::GetRandomCubeLevelForInfiniteBoost(25, random));  // 14 .. 17
  }
  EXPECT_EQ(*low.begin(), 3);
  EXPECT_LE(*low.rbegin(), 5);
  EXPECT_EQ(*high.begin(), 14);
  EXPECT_LE(*high.rbegin(), 17);
  EXPECT_EQ(CubeSupply::GetRandomCubeLevelForInfiniteBoost(0, random), 1);
}

TEST(CubeSupplyTest, TheFloorRisesWithTheHighestLevel) {
  const struct {
    int highest;
    float floor;
  } cases[] = {{0, 0.f}, {8, 2.f}, {11, 2.75f}, {12, 3.5f}, {25, 14.f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(CubeSupply::GetMinCanOpenCubeLevel(c.highest), c.floor) << c.highest;
}

}  // namespace

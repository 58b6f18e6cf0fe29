/*
 * Maps m to a level by percentages of m below 12 and by a sliding range from 12 on.
 */
#include "Scripts/Cubes/CubeSupply.h"

#include "Engine/Core/Random.h"

namespace {

constexpr int kHighRangeStart = 12;

// The shared bounds of the high range (M >= 12).
struct HighRange {
  float low, high;
};
// The range moves up with m: 3.5 to 8 at 12, and 14 to 18.5 at 25.
HighRange HighRangeFor(int m) {
  const float a = static_cast<float>(m - kHighRangeStart) / 13.f * 10.5f;
  return {a + 3.5f, a + 8.f};
}

// Truncated; anything below 2 is a level 1 cube, so no formula ever hands out level 0.
int ToLevel(float v) {
  const int level = static_cast<int>(v);
  return level < 2 ? 1 : level;
}

}  // namespace

// A certain value places ratio linearly between the bounds instead of drawing at random: m 10 with
// ratio 1 gives 60 percent, level 6; m 25 with ratio 0.5 gives 16.25, cut to 16.
int CubeSupply::GetRandomCubeLevel(int m, bool isCertainValue, float ratio, engine::Random& random) {
  const float mf = static_cast<float>(m);
  if (m < kHighRangeStart) {
    const float percent = isCertainValue ? ratio * 35.f + 25.f : random.Range(25.f, 60.f);
    return ToLevel(percent / 100.f * mf);
  }
  const HighRange r = HighRangeFor(m);
  return ToLevel(isCertainValue ? r.low + (r.high - r.low) * ratio : random.Range(r.low, r.high));
}

int CubeSupply::GetRandomCubeLevelForInfiniteBoost(int m, engine::Random& random) {
  if (m < kHighRangeStart) return ToLevel(random.Range(30.f, 53.f) / 100.f * static_cast<float>(m));
  const HighRange r = HighRangeFor(m);
  return ToLevel(random.Range(r.low, r.high - 1.5f));
}

float CubeSupply::GetMinCanOpenCubeLevel(int m) {
  if (m < kHighRangeStart) return static_cast<float>(m) * 0.25f;
  return HighRangeFor(m).low;
}

#include "App/cuberun/AutoplayChoices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace cuberun {
namespace {

// Lanes are tried this far apart; finer than a cube or the runner, so a gap is found.
constexpr float kLaneStep = 0.25f;
// A target this far ahead counts half as much as one right in front.
constexpr float kHalfWorthDistance = 8.f;
// What the runner keeps away from: this much room more than the two widths, since colliders
// are boxes seen from their bounds and the runner answers a frame late.
constexpr float kClearance = 0.4f;
// Worth a lane loses per unit of sideways travel: enough to break ties, never a real choice.
constexpr float kTravelCost = 0.01f;
// The guns ride this far either side of the runner's middle (with a bullet's radius): a
// blocker that must be shot down is faced only where both guns' bullets land on it.
constexpr float kGunHalfSpread = 0.45f;
// Facing such a blocker weighs more than keeping clear of anything else in reach: missing it
// is a sure push-back, and the fire it needs is only there while it is in front.
constexpr float kFaceWeight = 2.f;
constexpr float kAimFalloff = 0.5f;

bool InLane(float laneX, float cubeX, float laneWidth) { return std::abs(cubeX - laneX) < laneWidth; }

// No other cube lies between the launch line and `target` in its lane.
bool Unhidden(const FieldCube& target, std::span<const FieldCube> field, float laneWidth) {
  return std::none_of(field.begin(), field.end(), [&](const FieldCube& other) {
    return &other != &target && other.z < target.z && InLane(target.x, other.x, laneWidth);
  });
}

// The cube of `field` that `better` prefers among those within reach of the launch line,
// unhidden ones before hidden ones; null when none takes part.
template <class Takes, class Better>
const FieldCube* BestTarget(std::span<const FieldCube> field, float minX, float maxX, float laneWidth, Takes takes,
                            Better better) {
  const FieldCube* best = nullptr;
  bool bestUnhidden = false;
  for (const FieldCube& cube : field) {
    if (!takes(cube) || cube.x < minX - laneWidth || cube.x > maxX + laneWidth) continue;
    const bool unhidden = Unhidden(cube, field, laneWidth);
    if (best == nullptr || (unhidden && !bestUnhidden) || (unhidden == bestUnhidden && better(cube, *best))) {
      best = &cube;
      bestUnhidden = unhidden;
    }
  }
  return best;
}

AimChoice EmptiestLane(std::span<const FieldCube> field, float minX, float maxX, float laneWidth) {
  float bestX = std::clamp(0.f, minX, maxX);
  int fewest = std::numeric_limits<int>::max();
  const float middle = (minX + maxX) * 0.5f;
  for (float x = minX; x <= maxX + 1e-4f; x += laneWidth * 0.5f) {
    const int crowd = static_cast<int>(
        std::count_if(field.begin(), field.end(), [&](const FieldCube& c) { return InLane(x, c.x, laneWidth); }));
    if (crowd < fewest || (crowd == fewest && std::abs(x - middle) < std::abs(bestX - middle))) {
      fewest = crowd;
      bestX = x;
    }
  }
  return {bestX, false};
}

}  // namespace

AimChoice ChooseAim(int level, std::span<const FieldCube> field, float minX, float maxX, float laneWidth) {
  const FieldCube* best = BestTarget(
      field, minX, maxX, laneWidth, [level](const FieldCube& c) { return c.level == level; },
      [](const FieldCube& a, const FieldCube& b) { return a.z < b.z; });
  if (best != nullptr) return {std::clamp(best->x, minX, maxX), true};
  return EmptiestLane(field, minX, maxX, laneWidth);
}

AimChoice ChooseRainbowAim(std::span<const FieldCube> field, float minX, float maxX, float laneWidth) {
  const FieldCube* best = BestTarget(
      field, minX, maxX, laneWidth, [](const FieldCube&) { return true; },
      [](const FieldCube& a, const FieldCube& b) { return a.level > b.level || (a.level == b.level && a.z < b.z); });
  if (best != nullptr) return {std::clamp(best->x, minX, maxX), true};
  return EmptiestLane(field, minX, maxX, laneWidth);
}

float ChooseLane(float runnerX, float runnerZ, float runnerHalfWidth, std::span<const TrackTarget> ahead, float minX,
                 float maxX) {
  float bestX = std::clamp(runnerX, minX, maxX);
  float bestWorth = -std::numeric_limits<float>::infinity();
  auto consider = [&](float x) {
    float worth = -kTravelCost * std::abs(x - runnerX);
    for (const TrackTarget& t : ahead) {
      const float reach = t.halfWidth + runnerHalfWidth + (t.worth < 0.f ? kClearance : 0.f);
      const float off = std::abs(t.x - x);
      if (off >= reach) continue;
      const float nearness = kHalfWorthDistance / (kHalfWorthDistance + std::max(0.f, t.z - runnerZ));
      // A blocker that no lane passes is met head on, where both guns shoot it down first.
      const bool unavoidable = t.worth < 0.f && t.x - reach <= minX && t.x + reach >= maxX;
      if (unavoidable) {
        // Best with the guns on its middle, nothing once a gun's bullets pass it by.
        const float aimed = std::max(0.f, 1.f - off / std::max(t.halfWidth - kGunHalfSpread + kAimFalloff, 0.1f));
        worth += -t.worth * kFaceWeight * nearness * aimed;
      } else {
        worth += t.worth * nearness;
      }
    }
    if (worth > bestWorth) {
      bestWorth = worth;
      bestX = x;
    }
  };
  consider(bestX);
  for (float x = minX; x <= maxX + 1e-4f; x += kLaneStep) consider(std::min(x, maxX));
  return bestX;
}

std::span<const std::string_view> OfferControls() {
  static constexpr std::array<std::string_view, 9> kControls = {
      "successDouble", "rateLater",       "newGunClose",   "smallestCubeAccept", "newCubeAccept",
      "capacityAccept", "infiniteDecline", "newCubeDecline", "successContinue",
  };
  return kControls;
}

}  // namespace cuberun

#include "tools/levelgen/LevelRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace levelgen {
namespace {

constexpr float kBulletRadius = 0.1f;
constexpr float kAimStep = 0.1f;
constexpr float kSimStep = 0.25f;
// Pieces closer along the track than this stand side by side (a gate row), not in front.
constexpr float kSameRow = 0.5f;
// Along the track every solid piece takes at most this much either side of its z.
constexpr float kHalfDepth = 0.8f;

bool IsRay(const TrackPiece& p) { return p.kind == TrackPiece::Kind::GreenRay || p.kind == TrackPiece::Kind::RedRay; }

// Takes the bullets of a lane until the runner has driven past it: a box (open, or shot
// open), a gate, an obstacle or a man that drops a box when broken.
bool HoldsFire(const TrackPiece& p) {
  switch (p.kind) {
    case TrackPiece::Kind::CubeBox:
    case TrackPiece::Kind::Gate:
      return true;
    case TrackPiece::Kind::Obstacle:
    case TrackPiece::Kind::Man:
      return p.hasCube;
    default:
      return false;
  }
}

// Stops bullets at all (a bullet shooter sends them on; a ray lets them through).
bool TakesBullets(const TrackPiece& p) { return !IsRay(p) && p.kind != TrackPiece::Kind::BulletShooter; }

bool InLane(const TrackPiece& p, float lane) {
  return p.moving || std::abs(lane - p.x) < HalfWidth(p) + kBulletRadius;
}

const char* KindName(TrackPiece::Kind kind) {
  switch (kind) {
    case TrackPiece::Kind::CubeBox: return "cube box";
    case TrackPiece::Kind::Obstacle: return "obstacle";
    case TrackPiece::Kind::Man: return "man";
    case TrackPiece::Kind::GreenRay: return "green ray";
    case TrackPiece::Kind::RedRay: return "red ray";
    case TrackPiece::Kind::BulletShooter: return "bullet shooter";
    case TrackPiece::Kind::Gate: return "gate";
  }
  return "piece";
}

std::string Where(const TrackPiece& p) {
  char text[96];
  std::snprintf(text, sizeof text, "%s at x %.2f z %.2f", KindName(p.kind), p.x, p.z);
  return text;
}

}  // namespace

int AssumedFireRangeCubeLevel(int level) { return std::max(0, (level - 4) / 3); }

float AssumedFireRange(int level) {
  // The range field's formula: 20 + L^2 x 50 / 676, clamped at 85.
  const float cube = static_cast<float>(AssumedFireRangeCubeLevel(level));
  return std::min(85.f, kBaseFireRange + cube * cube * 50.f / 676.f);
}

float HalfWidth(const TrackPiece& piece) {
  switch (piece.kind) {
    case TrackPiece::Kind::CubeBox: return 0.8f;
    case TrackPiece::Kind::Obstacle: return 1.2f;
    case TrackPiece::Kind::Man: return 0.5f;
    case TrackPiece::Kind::GreenRay:
    case TrackPiece::Kind::RedRay: return 1.5f;
    case TrackPiece::Kind::BulletShooter: return 0.8f;
    case TrackPiece::Kind::Gate: return 1.8f;
  }
  return 1.f;
}

bool IsBlocking(const TrackPiece& piece) {
  switch (piece.kind) {
    case TrackPiece::Kind::Obstacle:
    case TrackPiece::Kind::Man: return true;
    case TrackPiece::Kind::CubeBox: return piece.closed;
    case TrackPiece::Kind::Gate: return piece.wall;
    default: return false;
  }
}

float StrengthRatio(const TrackPiece& piece) {
  switch (piece.kind) {
    case TrackPiece::Kind::Obstacle:
    case TrackPiece::Kind::Man: return piece.ratio;
    case TrackPiece::Kind::CubeBox: return piece.closed ? piece.closingRatio : 0.f;
    case TrackPiece::Kind::Gate: return piece.wall ? kWallRatio : 0.f;
    default: return 0.f;
  }
}

float TravelSeconds(const std::vector<TrackPiece>& pieces, float z0, float z1) {
  if (z1 <= z0) return 0.f;
  // The runner is in a ray while its own collider overlaps the strip.
  std::vector<std::pair<float, float>> fast;
  for (const TrackPiece& p : pieces) {
    if (p.kind != TrackPiece::Kind::GreenRay) continue;
    const float reach = kSpeedRayHalfLength + kRunnerHalfLength;
    const float a = std::max(z0, p.z - reach), b = std::min(z1, p.z + reach);
    if (a < b) fast.emplace_back(a, b);
  }
  std::sort(fast.begin(), fast.end());
  float covered = 0.f, reached = z0;
  for (const auto& [a, b] : fast) {
    const float from = std::max(a, reached);
    if (b > from) covered += b - from;
    reached = std::max(reached, b);
  }
  return (z1 - z0 - covered) / kRunnerSpeed + covered / (kRunnerSpeed * kGreenRayFactor);
}

float HalfDepth(const TrackPiece& piece) {
  switch (piece.kind) {
    case TrackPiece::Kind::CubeBox: return 0.8f;
    case TrackPiece::Kind::Obstacle:
    case TrackPiece::Kind::BulletShooter: return 0.5f;
    case TrackPiece::Kind::Man: return 0.4f;
    case TrackPiece::Kind::Gate: return 0.1f;
    default: return 0.f;
  }
}

float FairStrengthLimit(const std::vector<TrackPiece>& pieces, std::size_t index, int level) {
  const TrackPiece& target = pieces[index];
  // A sliding target leaves the lanes it was aimed at.
  if (target.moving) return -1.f;
  const float range = AssumedFireRange(level);
  const float face = target.z - HalfDepth(target);
  // The last bullet that lands before the runner (at its fastest) touches the target.
  // A shell opens a moment after its last hit, and until then it pushes the runner back.
  const float opening = target.closed ? kShellOpenSeconds * kRunnerSpeed * kGreenRayFactor : 0.f;
  const float lastShot = face - kRunnerHalfLength / (1.f - kRunnerSpeed * kGreenRayFactor / kBulletSpeed) - opening;
  // Fire on what stands before the target in its lanes counts from two reaches back.
  const float first = std::max(0.f, face - 2.f * range);
  const float fireStep = kFairMargin / kStrengthPerRatio;  // strength ratio one gun takes a second

  // Where the runner drives faster: overlapping a green ray's strip.
  std::vector<std::pair<float, float>> rays;
  for (const TrackPiece& p : pieces) {
    const float reach = kSpeedRayHalfLength + kRunnerHalfLength;
    if (p.kind == TrackPiece::Kind::GreenRay) rays.emplace_back(p.z - reach, p.z + reach);
  }
  std::vector<std::size_t> front;
  for (std::size_t j = 0; j < pieces.size(); ++j) {
    const TrackPiece& p = pieces[j];
    if (j != index && TakesBullets(p) && p.z < target.z - kSameRow && p.z - HalfDepth(p) > first) front.push_back(j);
  }
  std::sort(front.begin(), front.end(), [&](std::size_t a, std::size_t b) { return pieces[a].z < pieces[b].z; });

  const float half = HalfWidth(target), gun = kGunSpacing * 0.5f;
  const float lo = std::max(-kRunnerLimitX, target.x - half - gun), hi = std::min(kRunnerLimitX, target.x + half + gun);
  const int aims = static_cast<int>(std::floor((hi - lo) / kAimStep + 0.5f));
  float best = -std::numeric_limits<float>::infinity();
  std::vector<float> left(pieces.size());
  for (int a = 0; a <= aims; ++a) {
    const float aim = lo + static_cast<float>(a) * kAimStep;
    // For each gun that reaches the target: what stands in front of it in its lane, nearest first.
    std::vector<std::vector<std::size_t>> lanes;
    for (const float x : {aim - gun, aim + gun}) {
      if (std::abs(x - target.x) > half) continue;
      auto& lane = lanes.emplace_back();
      for (const std::size_t j : front) {
        if (InLane(pieces[j], x)) lane.push_back(j);
      }
    }
    if (lanes.empty()) continue;
    for (const std::size_t j : front) left[j] = IsBlocking(pieces[j]) ? StrengthRatio(pieces[j]) : 0.f;
    // Step the runner forward; each gun's bullets go to the first thing in its lane that
    // still stands within reach.
    float fire = 0.f;
    for (float z = first; z < lastShot; z += kSimStep) {
      const float mid = z + kSimStep * 0.5f;
      bool fast = false;
      for (const auto& [a0, a1] : rays) fast |= mid >= a0 && mid < a1;
      const float seconds = (std::min(z + kSimStep, lastShot) - z) / (kRunnerSpeed * (fast ? kGreenRayFactor : 1.f));
      for (const auto& lane : lanes) {
        bool taken = false;
        for (const std::size_t j : lane) {
          const TrackPiece& p = pieces[j];
          const float pFace = p.z - HalfDepth(p);
          if (z + kRunnerHalfLength >= pFace) continue;  // driven past (or into)
          if (pFace - z > range) {
            taken = true;  // out of reach, and so is all behind it
            break;
          }
          if (left[j] > 0.f) {
            left[j] -= fireStep * seconds;
            taken = true;
            break;
          }
          if (HoldsFire(p)) {
            taken = true;
            break;
          }
        }
        if (!taken && face - z <= range) fire += fireStep * seconds;
      }
    }
    best = std::max(best, fire);
  }
  return best;
}

std::vector<std::string> CheckTrack(const TrackLayout& track, int level) {
  std::vector<std::string> broken;
  const auto& pieces = track.pieces;
  int openBoxes = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const TrackPiece& p = pieces[i];
    openBoxes += p.kind == TrackPiece::Kind::CubeBox && !p.closed;
    if (std::abs(p.x) + HalfWidth(p) > TrackLayout::kHalfWidth + 0.5f) broken.push_back(Where(p) + " leaves the track");
    if (p.z < TrackLayout::kStartRoom || p.z > track.finishZ - TrackLayout::kFinishRoom) {
      broken.push_back(Where(p) + " stands outside the track's open stretch");
    }
    for (std::size_t j = i + 1; j < pieces.size(); ++j) {
      const TrackPiece& q = pieces[j];
      if (IsRay(p) || IsRay(q)) continue;
      const bool across = p.moving || q.moving || std::abs(p.x - q.x) < HalfWidth(p) + HalfWidth(q);
      if (across && std::abs(p.z - q.z) < 2.f * kHalfDepth) broken.push_back(Where(p) + " overlaps " + Where(q));
    }
    if (!IsBlocking(p)) continue;
    if (p.z > track.finishZ - kCalmBeforeFinish) broken.push_back(Where(p) + " blocks the stretch before the finish line");
    if (p.moving) {
      broken.push_back(Where(p) + " blocks and slides");
      continue;
    }
    const float limit = FairStrengthLimit(pieces, i, level);
    if (StrengthRatio(p) > limit) {
      char text[96];
      std::snprintf(text, sizeof text, " asks %.3f x 8 D, fair up to %.3f", StrengthRatio(p), limit);
      broken.push_back(Where(p) + text);
    }
  }
  if (openBoxes < kMinOpenBoxes) broken.push_back("only " + std::to_string(openBoxes) + " open cube boxes");
  return broken;
}

}  // namespace levelgen

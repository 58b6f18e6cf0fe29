#pragma once
// The rules a level's track must keep, shared by the level generator (which builds within
// them) and the level checks (which hold every shipped level, hand-made or generated, to
// them).
//
// Every number on a runner target is a multiple of the run's damage per second D (fire rate
// x damage of one gun): an obstacle or a man starts at 8 D x ratio, a closed box's shell at
// 8 D x closingRatio, a wall at 8 D x the walled gate's wall ratio. The run always starts
// with two guns, so D cancels out of the question "can this target be broken before the
// runner drives into it?": each gun that reaches it delivers D a second while it is in
// reach, and the target needs 8 D x ratio. What decides is how long that is: from the moment
// a bullet can fly the fire range to it until the last bullet that lands before the runner
// touches it (a shell opens 0.1 s after its last hit), at the runner's speed, faster in a
// green ray. Anything in front of it in a gun's lane takes that gun's bullets first: a box
// or a gate until the runner has passed it, an obstacle or a man until it is broken. The
// rule steps the runner along and hands each gun's fire to the first thing standing in its
// lane within reach; a target is fair when, at some aim, the fire it gets before the runner
// reaches it is at least its number.
//
// The fire range counted is the one a player can have by the level: an empty range field
// gives 20 units; the model assumes one cube of level (level - 4) / 3 laid on that field
// (level 55: a level 17 cube, 41 units), which stays below what a player merging at the
// pace of the final rows' rewards holds.
#include <string>
#include <vector>

#include "Content/Scenes/LevelData.h"
#include "Scripts/Runner/RunObject.h"

namespace levelgen {

// The game's own numbers the rules are built on.
inline constexpr float kRunnerSpeed = 8.75f;       // forward step of the section controller
inline constexpr float kGreenRayFactor = 1.8f;     // the runner's speed factor in a green ray
inline constexpr float kBulletSpeed = 43.f;
inline constexpr float kBaseFireRange = 20.f;      // an empty fire-range field
inline constexpr int kGunsAtStart = 2;
inline constexpr float kGunSpacing = RunObject::kGunSpacing;
inline constexpr float kRunnerHalfLength = 0.75f;  // the runner's collider, along the track
inline constexpr float kRunnerLimitX = 3.f;        // the runner's x stays inside +-3
inline constexpr float kStrengthPerRatio = 8.f;    // obstacles, men, shells and walls: 8 D x ratio
inline constexpr float kWallRatio = 0.5f;          // the walled gate's wall strength ratio
inline constexpr float kSpeedRayHalfLength = 4.f;  // a speed ray's strip is 8 units long
inline constexpr float kShellOpenSeconds = 0.1f;   // a closed box opens this long after its last hit

// Share of the ideal fire (every bullet of both guns landing) a fair target may ask for.
// The hand-made first levels ask up to 0.96 of it, so the rule itself keeps no margin; the
// generator keeps its own (LevelGenerator.h).
inline constexpr float kFairMargin = 1.f;
// The last stretch before the finish line holds no blocking target, so the runner reaches
// the final rows with the guns it has and is never pushed back over the line.
inline constexpr float kCalmBeforeFinish = 16.f;
inline constexpr int kMinOpenBoxes = 3;

// The fire range assumed for a player who reaches `level`.
float AssumedFireRange(int level);
// The cube level behind that range.
int AssumedFireRangeCubeLevel(int level);

// Half the width a piece takes across the track (its collider).
float HalfWidth(const TrackPiece& piece);
// Half the depth of a piece's collider along the track (the runner touches its face).
float HalfDepth(const TrackPiece& piece);
// Drives into the runner's way: an obstacle, a man, a closed box, a walled gate.
bool IsBlocking(const TrackPiece& piece);
// The blocking target's strength as a ratio of 8 D.
float StrengthRatio(const TrackPiece& piece);

// Time (s) the runner takes from z0 to z1, with the green rays of `pieces` at full effect
// (a red ray is not counted: the runner might steer around its strip).
float TravelSeconds(const std::vector<TrackPiece>& pieces, float z0, float z1);

// The largest strength ratio that the blocking piece `index` may have and still be fair, at
// its best aim, given what stands before it. Negative: even nothing would not be fair.
float FairStrengthLimit(const std::vector<TrackPiece>& pieces, std::size_t index, int level);

// Every broken rule of one level's track, as readable lines; empty when it keeps them all.
std::vector<std::string> CheckTrack(const TrackLayout& track, int level);

}  // namespace levelgen

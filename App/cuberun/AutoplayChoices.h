#pragma once
// The choices of the autoplay bot, as plain functions of what it sees: where to launch the
// held cube, which lane of the track to drive in, and which offer buttons to press. The
// policy (AutoplayPolicy) reads the scene into these inputs and turns the answers into
// pointer gestures.
#include <span>
#include <string_view>

namespace cuberun {

// A cube lying in the merge field, seen from above: x across the launch line, z along the
// shot (larger is further away).
struct FieldCube {
  float x = 0.f, z = 0.f;
  int level = 0;
};

struct AimChoice {
  float x = 0.f;
  bool merges = false;  // a cube of the held level lies in that lane
};

// The launch x, within [minX, maxX], for a held cube of `level`: the nearest cube of the
// same level that no other cube hides (the shot stops at the first cube in its lane), else
// the nearest one of that level, else the emptiest lane (ties: the one nearest the middle),
// so that later shots still find free lanes. `laneWidth` is a cube's width.
AimChoice ChooseAim(int level, std::span<const FieldCube> field, float minX, float maxX, float laneWidth);
// The launch x for a held rainbow cube, which lifts whatever it hits one level: the highest
// cube the shot can reach (nearer first among equals), else the highest hidden one, else the
// emptiest lane as above.
AimChoice ChooseRainbowAim(std::span<const FieldCube> field, float minX, float maxX, float laneWidth);

// Something on the track ahead of the runner, with what driving through it is worth:
// positive draws the runner (open boxes, good gates), negative pushes it away (blockers,
// bad gates).
struct TrackTarget {
  float x = 0.f, z = 0.f;
  float halfWidth = 0.5f;
  float worth = 0.f;
};

// What each kind of target is worth; the bot's whole taste for the track.
struct TrackWorth {
  static constexpr float kOpenBox = 1.f;
  static constexpr float kGunGate = 2.f;       // a gun more or a wider spread
  static constexpr float kGoodValueGate = 1.5f;  // scaled by how full the gate is
  static constexpr float kBadValueGate = -1.5f;
  static constexpr float kBlocker = -3.f;      // walls, obstacles, men, closed boxes
};

// The x, within [minX, maxX], to steer the runner (half as wide as `runnerHalfWidth`
// each side) to: every target whose width overlaps the runner's at that x counts its worth,
// nearer targets more, and what is worth avoiding is given some room to spare (a blocker
// that no lane passes is faced instead, with both guns on it, so they shoot it down before
// anything further on counts); among equal
// lanes the one nearest `runnerX` wins, so the runner does not wander when nothing is ahead.
float ChooseLane(float runnerX, float runnerZ, float runnerHalfWidth, std::span<const TrackTarget> ahead, float minX,
                 float maxX);

// The fixed rule for the offers, in the order the panels are looked at: the control each
// open panel gets pressed (named as in Content/Layout/controls.json). Every free reward is
// taken except the infinite-cube boost, whose 15 s of random cubes would bury the merge
// field under small cubes; the rate-us panel is put off. A won level is left through its
// end panel: the doubling when it is offered, else the way on.
std::span<const std::string_view> OfferControls();

}  // namespace cuberun

#pragma once
// The frame clock of the running engine, read through static accessors like the engine
// the game targets. Inside FixedUpdate, deltaTime() answers the fixed step.
#include <cstdint>

namespace engine {

class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  // Scaled seconds since the engine started (at the beginning of this frame).
  static float time();
  static float unscaledTime();
  // Real seconds since the engine started. Deterministic by default (the sum of unscaled
  // frame times); a wall clock when the engine was configured so.
  static float realtimeSinceStartup();
  static float timeScale();
  static void SetTimeScale(float scale);  // clamped to >= 0
  static float fixedDeltaTime();
  // Takes effect at the next fixed step, also in the middle of a frame's fixed steps.
  static void SetFixedDeltaTime(float seconds);
  // A frame's deltaTime never exceeds this (so that a hitch runs a bounded number of fixed
  // steps). Default 1/3 s.
  static float maximumDeltaTime();
  static void SetMaximumDeltaTime(float seconds);
  static std::int64_t frameCount();
  static float fixedTime();
  static bool inFixedTimeStep();

  // Double-precision clocks for the engine's own bookkeeping.
  static double timeAsDouble();
  static double realtimeAsDouble();
};

}  // namespace engine

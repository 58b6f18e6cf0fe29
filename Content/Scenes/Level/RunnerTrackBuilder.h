#pragma once
// The runner track: its root (inactive until the runner section), the track ground, the runner
// with its lateral limits and the camera points that follow it.
struct LevelData;
struct LevelSceneParts;

class RunnerTrackBuilder {
 public:
  static void Build(LevelSceneParts& parts, const LevelData& data);
};

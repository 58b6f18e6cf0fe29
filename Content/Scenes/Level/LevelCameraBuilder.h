#pragma once
// The main camera with its listener and the MainCamera holder.
struct LevelSceneParts;

class LevelCameraBuilder {
 public:
  static void Build(LevelSceneParts& parts);
};

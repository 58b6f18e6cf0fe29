#pragma once
// The world-space canvas and its CanvasWorldManager.
struct LevelSceneParts;

class WorldCanvasBuilder {
 public:
  static void Build(LevelSceneParts& parts);
};

#pragma once
// The screen canvas: the top bar (level label, money counter), the fade, no-connection, level-end and loading panels, and its CanvasManager.
struct LevelSceneParts;

class ScreenCanvasBuilder {
 public:
  static void Build(LevelSceneParts& parts);
};

#pragma once
// The screen canvas and its CanvasManager: the top bar (level label, money counter), the
// section controls and panels, the fade, no-connection, level-end and loading panels.
struct LevelSceneParts;

class ScreenCanvasBuilder {
 public:
  static void Build(LevelSceneParts& parts);
};

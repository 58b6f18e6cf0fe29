#pragma once
// The screen canvas and its CanvasManager: the top bar (level label, money counter), the
// section controls with the offers' side buttons, the fade, the section panels, the
// no-connection, level-end and rate-us panels and the loading screen.
struct LevelSceneParts;

class ScreenCanvasBuilder {
 public:
  static void Build(LevelSceneParts& parts);
};

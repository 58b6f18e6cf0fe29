#pragma once
// The panels of a level's end: the success panel (the cubes carried out, the offer to double
// them, the way on), the fail panel and the rate-us panel with its stars and two pages.
struct LevelSceneParts;

class LevelEndPanelsBuilder {
 public:
  static void Build(LevelSceneParts& parts);
};

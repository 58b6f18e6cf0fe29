#pragma once
// The screen controls of the merge and upgrade sections: the stacked-cube counter, the rainbow
// and bomb buttons with their counts, the start-run button and the transition black panel.
struct LevelSceneParts;

class SectionControlsBuilder {
 public:
  static void Build(LevelSceneParts& parts);
};

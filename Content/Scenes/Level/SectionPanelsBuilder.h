#pragma once
// The information and offer panels of the merge and upgrade sections: new cube, smallest cube
// and new gun, each with the Panel holder the UI manager fills.
struct LevelSceneParts;

class SectionPanelsBuilder {
 public:
  static void Build(LevelSceneParts& parts);
};

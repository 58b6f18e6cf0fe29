#pragma once
// The information and offer panels of the sections: new cube, smallest cube, new gun, the
// capacity and infinite-cube offers, each with the Panel holder the UI manager fills; and
// under the dimmer, the offers' side buttons, the boost's countdown and timer and the row of
// upgrade buttons.
struct LevelSceneParts;

class SectionPanelsBuilder {
 public:
  static void Build(LevelSceneParts& parts);
  // Laid out before the dimmer, which covers them while a panel is open.
  static void BuildSideButtons(LevelSceneParts& parts);
};

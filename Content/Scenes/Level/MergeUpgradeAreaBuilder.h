#pragma once
// The merge and upgrade area: ground, the walled merge field with its trigger, the launch point
// with its aiming line and limits, the three upgrade fields, the upgrade camera point and the
// gun display with its GunManager. Sizes come from the level's "mergeArea" member, if any.
struct LevelData;
struct LevelSceneParts;

class MergeUpgradeAreaBuilder {
 public:
  static void Build(LevelSceneParts& parts, const LevelData& data);
};

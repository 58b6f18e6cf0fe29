#pragma once
// The level's game singletons (DataManager, LevelManager, GameManager, UIManager and the
// section controller), wired to what the other builders made.
struct LevelData;
struct LevelSceneParts;

class ManagersBuilder {
 public:
  static void Build(LevelSceneParts& parts, const LevelData& data);
};

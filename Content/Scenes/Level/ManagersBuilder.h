#pragma once
// The level's game singletons (DataManager, LevelManager, GameManager), wired to what the
// other builders made.
struct LevelData;
struct LevelSceneParts;

class ManagersBuilder {
 public:
  static void Build(LevelSceneParts& parts, const LevelData& data);
};

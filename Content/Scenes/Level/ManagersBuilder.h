#pragma once
// The level's game singletons (DataManager, LevelManager, GameManager, UIManager with the
// scene's offer switches, the section controller) and the back key's PanelManager, wired to
// what the other builders made.
struct LevelData;
struct LevelSceneParts;

class ManagersBuilder {
 public:
  static void Build(LevelSceneParts& parts, const LevelData& data);
};

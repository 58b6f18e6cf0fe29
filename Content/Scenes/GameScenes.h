#pragma once
// The game's scenes by build index: 0 the boot scene, 1..55 the level scenes.
class GameScenes {
 public:
  static constexpr int kBootScene = 0;
  static constexpr int kFirstLevelScene = 1;
  static constexpr int kLastLevelScene = 55;
};

// Registers every scene with engine::SceneManager (call once per engine).
void RegisterGameScenes();

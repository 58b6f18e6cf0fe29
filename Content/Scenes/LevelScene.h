#pragma once
// Builds one level scene from its data file: each area of the scene (camera, screen and world
// canvases, sounds, the game singletons, and the sections of the level) has its own builder
// under Content/Scenes/Level/, run here in the order their references need.
#include "Content/Scenes/LevelData.h"

class LevelScene {
 public:
  static void Build(const LevelData& data);
};

#include "Content/Scenes/GameScenes.h"

#include <string>

#include "Content/ContentLocation.h"
#include "Content/Scenes/BootScene.h"
#include "Content/Scenes/LevelData.h"
#include "Content/Scenes/LevelScene.h"
#include "Engine/Core/SceneManager.h"
#include "Nimbo/Core/Settings/NBResources.h"

void RegisterGameScenes() {
  Nimbo::NBResources::SetResourceRoot(ContentLocation::Directory() / "Resources");
  engine::SceneManager::RegisterScene(GameScenes::kBootScene, "Boot", [] { BootScene::Build(); });
  for (int index = GameScenes::kFirstLevelScene; index <= GameScenes::kLastLevelScene; ++index) {
    // The data file is read when the scene is built, so an edited level shows on its next load.
    engine::SceneManager::RegisterScene(index, "Level" + std::to_string(index), [index] {
      // Without its file the level is still playable with what every level scene holds.
      LevelScene::Build(LevelData::Load(index).value_or(LevelData{index, "Level" + std::to_string(index), {}, {}}));
    });
  }
}

#include "Content/Scenes/LevelScene.h"

#include "Content/Scenes/Level/LevelCameraBuilder.h"
#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Content/Scenes/Level/LevelSoundBuilder.h"
#include "Content/Scenes/Level/ManagersBuilder.h"
#include "Content/Scenes/Level/ScreenCanvasBuilder.h"
#include "Content/Scenes/Level/WorldCanvasBuilder.h"

void LevelScene::Build(const LevelData& data) {
  LevelSceneParts parts;
  LevelCameraBuilder::Build(parts);
  ScreenCanvasBuilder::Build(parts);
  WorldCanvasBuilder::Build(parts);
  LevelSoundBuilder::Build(parts);
  ManagersBuilder::Build(parts, data);
  // The sections of the level (merge field, upgrade fields, runner track, final section)
  // are built here from the level's data.
}

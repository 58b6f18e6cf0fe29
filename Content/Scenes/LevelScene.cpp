/*
 * Builds the scene by passing one LevelSceneParts through the builders in turn, so that each can
 * use what earlier ones left in it; only the last three also receive the level's data.
 */
#include "Content/Scenes/LevelScene.h"

#include "Content/Scenes/Level/HintsBuilder.h"
#include "Content/Scenes/Level/LevelCameraBuilder.h"
#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Content/Scenes/Level/LevelSoundBuilder.h"
#include "Content/Scenes/Level/ManagersBuilder.h"
#include "Content/Scenes/Level/MergeUpgradeAreaBuilder.h"
#include "Content/Scenes/Level/RunnerTrackBuilder.h"
#include "Content/Scenes/Level/ScreenCanvasBuilder.h"
#include "Content/Scenes/Level/WorldCanvasBuilder.h"

void LevelScene::Build(const LevelData& data) {
  // Lives only for this call, so whatever the scene needs later must be held by its own objects.
  LevelSceneParts parts;
  LevelCameraBuilder::Build(parts);
  ScreenCanvasBuilder::Build(parts);
  HintsBuilder::Build(parts);
  WorldCanvasBuilder::Build(parts);
  LevelSoundBuilder::Build(parts);
  MergeUpgradeAreaBuilder::Build(parts, data);
  RunnerTrackBuilder::Build(parts, data);
  // The final section joins the runner track with the runner's targets.
  ManagersBuilder::Build(parts, data);
}

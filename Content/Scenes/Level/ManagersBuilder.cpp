#include "Content/Scenes/Level/ManagersBuilder.h"

#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Content/Scenes/LevelData.h"
#include "Content/Templates/GameTemplates.h"
#include "Engine/Core/GameObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Text.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Flow/LevelManager.h"
#include "Scripts/Progress/DataManager.h"

void ManagersBuilder::Build(LevelSceneParts& parts, const LevelData& data) {
  (void)data;
  engine::GameObject::Create("DataManager")->AddComponent<DataManager>();

  auto* level = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
  level->currentText = parts.levelText;
  level->loadingScreenObj = parts.loadingScreen;
  level->loadingBar = parts.loadingBar;

  const GameTemplates& templates = GameTemplates::Get();
  auto* game = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
  game->canvas = parts.canvas;
  game->canvasWorld = parts.canvasWorld;
  game->successPanel = parts.successPanel;
  game->failPanel = parts.failPanel;
  game->mergeCubeEffect1Prefab = templates.mergeCubeEffect1;
  game->mergeCubeEffect2Prefab = templates.mergeCubeEffect2;
  game->stackEffect = templates.stackEffect;
  game->hitObstaclePunishmentTextObjPrefab = templates.hitObstaclePunishmentText;

  // The fail panel's button is wired to the level manager, as in the editor.
  parts.failPanelRetryButton->GetComponent<engine::Button>()->onClick.AddListener(
      [ref = engine::Ref<LevelManager>(level)] {
        if (ref) ref->Restart();
      });
  // GeneralControl, GunManager and UIManager join the level's singletons here.
}

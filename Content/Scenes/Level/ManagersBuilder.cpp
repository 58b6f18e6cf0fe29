/*
 * Creates the level's managers and fills their fields from three sources: the scene objects in the
 * parts, the shared templates and the level file's document. It has to run after the builders of
 * the canvas, panels, merge area and track, because the pointers are copied at once: a part set
 * later would never reach a manager. Nothing is written back to the parts.
 */
#include "Content/Scenes/Level/ManagersBuilder.h"

#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Content/Scenes/LevelData.h"
#include "Content/Templates/GameTemplates.h"
#include "Content/Templates/TrackTemplates.h"
#include "Engine/Core/GameObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Text.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Flow/LevelManager.h"
#include "Engine/Render/Feedback.h"
#include "Scripts/Panels/PanelManager.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Runner/RunObject.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Upgrade/GunManager.h"
#include "Scripts/UI/UIManager.h"
#include "Scripts/Utils/GenericObjectPool.h"

namespace {

// Hands over both section roots, their camera points and the launch objects, so one controller can
// lead the level from merging through upgrading to running. The pointers are copied unchecked: a
// part that was not built simply arrives as null.
void BuildGeneralControl(const LevelSceneParts& parts, const GameTemplates& templates) {
  engine::GameObject* go = engine::GameObject::Create("GeneralControl");
  auto* control = go->AddComponent<GeneralControl>();
  control->cubePrefabList = templates.cubes;
  control->rainbowCubePrefab = templates.rainbowCube;
  control->bombCubePrefab = templates.bombCube;
  control->cubeSpawnPoint = parts.cubeSpawnPoint;
  control->cubeLimitPoint1 = parts.cubeLimitPoint1;
  control->cubeLimitPoint2 = parts.cubeLimitPoint2;
  control->cameraPoint2 = parts.cameraPoint2;
  control->cameraPoint3 = parts.cameraPoint3;
  control->cameraPoint4 = parts.cameraPoint4;
  control->goLine = parts.goLine;
  control->mergeUpgradeParentObj = parts.mergeUpgradeRoot;
  control->runnerParentObj = parts.runnerRoot;
  control->gunManager = parts.gunManager;
  control->runObject = parts.runObject;
  engine::GameObject* poolHolder = engine::GameObject::Create("BulletPool", &go->transform());
  auto* pool = poolHolder->AddComponent<GenericObjectPool>();
  // The pool gets a plain pointer, so the templates must keep the bullet alive for as long as the
  // pool uses it.
  pool->Initialize(templates.bullet.get(), nullptr, 0);
  control->objectPooler = pool;
}

// The scene's switches of the two offers and the rate-us panel, from the level file's "ui"
// member; a switch the file does not set (or sets to something else than a boolean) is off.
void ApplyUISwitches(UIManager& ui, const nlohmann::json& document) {
  // A document that is not an object gives end() here, and so does one without the member, so both
  // cases end with every switch off.
  const auto it = document.is_object() ? document.find("ui") : document.end();
  const bool present = it != document.end() && it->is_object();
  // The order of the tests matters: the iterator is compared with end() before it is read, and the
  // type is checked before get<bool>(), which throws on another type. For example, {"ui":
  // {"isOpenRateUsPanel": true}} turns on that one switch, while the number 1 in place of true
  // leaves it off.
  const auto flag = [&](const char* name) {
    if (!present) return false;
    const auto member = it->find(name);
    return member != it->end() && member->is_boolean() && member->get<bool>();
  };
  ui.isOpenCapacityOffer = flag("isOpenCapacityOffer");
  ui.isOpenInfiniteCubeOffer = flag("isOpenInfiniteCubeOffer");
  ui.isOpenRateUsPanel = flag("isOpenRateUsPanel");
}

}  // namespace

void ManagersBuilder::Build(LevelSceneParts& parts, const LevelData& data) {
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
  const TrackTemplates& track = TrackTemplates::Get();
  game->cubeUp3StarObjPrefab = track.cubeUp3Stars;
  game->cubeUp4StarObjPrefab = track.cubeUp4Stars;
  game->closedBoxBarPrefab = track.closedBoxBar;
  game->wallBarObjPrefab = track.wallBar;
  // The effect lives on the GameManager's own object, so it shares that object's lifetime.
  game->lensDistortionMMEffect = game->gameObject().AddComponent<engine::Feedback>("LensDistortion");

  // The fail panel's button is wired to the level manager, as in the editor.
  parts.failPanelRetryButton->GetComponent<engine::Button>()->onClick.AddListener(
      [ref = engine::Ref<LevelManager>(level)] {
        // The listener holds a Ref and tests it on each click, so a press after the LevelManager
        // is gone does nothing instead of using a dead pointer.
        if (ref) ref->Restart();
      });

  auto* ui = engine::GameObject::Create("UIManager")->AddComponent<UIManager>();
  ui->comboTextObjPrefab = templates.comboText;
  ui->giftCubeUIObjPrefab = templates.giftCubeItem;
  ui->giftRainbowCubeUIObjPrefab = templates.giftRainbowCubeItem;
  ui->giftBombCubeUIObjPrefab = templates.giftBombCubeItem;
  // Read from the level's document, so each level can open its offers separately.
  ApplyUISwitches(*ui, data.document);
  // The back key: the scene's pop-up panels report to it as they show and hide.
  engine::GameObject::Create("PanelManager")->AddComponent<PanelManager>();
  BuildGeneralControl(parts, templates);
}

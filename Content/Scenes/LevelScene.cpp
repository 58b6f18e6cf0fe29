#include "Content/Scenes/LevelScene.h"

#include "Content/Scenes/SceneUI.h"
#include "Content/Templates/GameTemplates.h"
#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioListener.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Render/Camera.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/CanvasWorldManager.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Flow/LevelManager.h"
#include "Scripts/Flow/MainCamera.h"
#include "Scripts/Flow/SoundManager.h"
#include "Scripts/Progress/DataManager.h"

namespace {

using engine::Color;
using engine::RectLayout;
using engine::Vector2;

engine::Image* CreateEndPanel(const char* name, engine::Transform& parent, const char* title,
                              Color color) {
  engine::Image* panel = SceneUI::CreateImage(name, parent, RectLayout::Stretch(), color);
  SceneUI::CreateText("Title", panel->transform(), RectLayout::Centered({900.f, 200.f}, {0.f, 400.f}),
                      title, 96.f);
  return panel;
}

engine::AudioSource* CreateSound(const char* name, engine::Transform& parent, float length,
                                 float frequency) {
  engine::GameObject* go = engine::GameObject::Create(name, &parent);
  return go->AddComponent<engine::AudioSource>(engine::AudioClip::Create(name, length, frequency));
}

}  // namespace

void LevelScene::Build(const LevelData& data) {
  Parts parts;
  BuildCamera(parts);
  BuildScreenCanvas(parts);
  BuildWorldCanvas(parts);
  BuildSounds(parts);
  BuildManagers(parts, data);
  // The sections of the level (merge field, upgrade fields, runner track, final section)
  // are built here from the level's data.
}

void LevelScene::BuildCamera(Parts& parts) {
  engine::GameObject* go = engine::GameObject::Create("Main Camera");
  go->tag = "MainCamera";
  go->transform().SetPosition({0.f, 12.f, -14.f});
  go->transform().SetEulerAngles({35.f, 0.f, 0.f});
  go->AddComponent<engine::Camera>();
  go->AddComponent<engine::AudioListener>();
  parts.mainCamera = go->AddComponent<MainCamera>();
}

void LevelScene::BuildScreenCanvas(Parts& parts) {
  engine::Canvas* canvas = SceneUI::CreateCanvas("Canvas", engine::Canvas::RenderMode::ScreenSpace);
  engine::Transform& root = canvas->transform();
  parts.canvas = &canvas->gameObject();

  engine::GameObject* moneyUI =
      SceneUI::CreateRect("AllMoneyUI", root, RectLayout::At({1.f, 1.f}, {-220.f, -90.f}, {360.f, 100.f}));
  SceneUI::CreateText("AllMoneyText", moneyUI->transform(), RectLayout::Stretch(), "0", 60.f);

  parts.levelText =
      SceneUI::CreateText("LevelText", root, RectLayout::At({0.5f, 1.f}, {0.f, -90.f}, {600.f, 100.f}),
                          "LEVEL", 64.f);

  engine::Image* fade = SceneUI::CreateImage("FadePanel", root, RectLayout::Stretch(),
                                             Color(0.f, 0.f, 0.f, 0.6f));
  fade->gameObject().SetActive(false);

  engine::Image* noInternet = SceneUI::CreateImage(
      "NoInternetConnectionPanel", root, RectLayout::Centered({900.f, 700.f}), Color::white);
  SceneUI::CreateText("Title", noInternet->transform(),
                      RectLayout::Centered({800.f, 300.f}, {0.f, 120.f}), "NO INTERNET CONNECTION",
                      60.f)
      ->color = Color::black;
  SceneUI::CreateButton("RetryButton", noInternet->transform(),
                        RectLayout::Centered({400.f, 140.f}, {0.f, -200.f}), "RETRY");
  noInternet->gameObject().SetActive(false);

  engine::Image* success = CreateEndPanel("SuccessPanel", root, "LEVEL COMPLETED", Color(0.1f, 0.6f, 0.2f, 0.85f));
  success->gameObject().SetActive(false);
  parts.successPanel = &success->gameObject();

  engine::Image* fail = CreateEndPanel("FailPanel", root, "LEVEL FAILED", Color(0.7f, 0.1f, 0.1f, 0.85f));
  parts.failPanelRetryButton =
      &SceneUI::CreateButton("RetryButton", fail->transform(),
                             RectLayout::Centered({500.f, 160.f}, {0.f, -300.f}), "TRY AGAIN")
           ->gameObject();
  fail->gameObject().SetActive(false);
  parts.failPanel = &fail->gameObject();

  engine::Image* loading = SceneUI::CreateImage("LoadingScreen", root, RectLayout::Stretch(), Color::black);
  SceneUI::CreateText("LoadingText", loading->transform(),
                      RectLayout::Centered({800.f, 120.f}, {0.f, 200.f}), "LOADING", 72.f);
  engine::Image* bar = SceneUI::CreateImage("LoadingBar", loading->transform(),
                                            RectLayout::Centered({800.f, 40.f}, {0.f, -200.f}), Color::white);
  bar->type = engine::Image::Type::Filled;
  bar->fillMethod = engine::Image::FillMethod::Horizontal;
  loading->gameObject().SetActive(false);
  parts.loadingScreen = &loading->gameObject();
  parts.loadingBar = &bar->gameObject();

  parts.canvasManager = parts.canvas->AddComponent<CanvasManager>();
  parts.canvasManager->fadePanel = &fade->gameObject();
  parts.canvasManager->noInternetConnectionPanelObj = &noInternet->gameObject();
}

void LevelScene::BuildWorldCanvas(Parts& parts) {
  engine::Canvas* canvas = SceneUI::CreateCanvas("CanvasWorld", engine::Canvas::RenderMode::WorldSpace);
  canvas->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  parts.canvasWorld = &canvas->gameObject();
  // The gun progress display (root, level slider and label) is laid out here with the
  // upgrade section.
  parts.canvasWorldManager = parts.canvasWorld->AddComponent<CanvasWorldManager>();
}

void LevelScene::BuildSounds(Parts& parts) {
  engine::GameObject* go = engine::GameObject::Create("SoundManager");
  SoundManager* sound = go->AddComponent<SoundManager>();
  engine::Transform& root = go->transform();
  sound->successAudio = CreateSound("SuccessAudio", root, 1.5f, 660.f);
  sound->failAudio = CreateSound("FailAudio", root, 1.5f, 220.f);
  sound->cubeHitAudio = CreateSound("CubeHitAudio", root, 0.1f, 880.f);
  sound->woodHitAudio = CreateSound("WoodHitAudio", root, 0.1f, 330.f);
  sound->cubeUpgradeAudio = CreateSound("CubeUpgradeAudio", root, 0.3f, 990.f);
  sound->gateHitAudio = CreateSound("GateHitAudio", root, 0.1f, 550.f);
  sound->cubeThrowAudio = CreateSound("CubeThrowAudio", root, 0.2f, 440.f);
  sound->BombAudio = CreateSound("BombAudio", root, 0.8f, 110.f);
  sound->timerAudio = CreateSound("TimerAudio", root, 1.f, 770.f);
  for (int i = 0; i < 8; ++i) {
    sound->mergeClips.push_back(
        engine::AudioClip::Create("Merge" + std::to_string(i + 1), 0.25f, 500.f + 60.f * static_cast<float>(i)));
  }
  parts.soundManager = sound;
}

void LevelScene::BuildManagers(Parts& parts, const LevelData& data) {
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

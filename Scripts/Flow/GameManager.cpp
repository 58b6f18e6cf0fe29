#include "Scripts/Flow/GameManager.h"

#include <cmath>

#include "Engine/Core/Engine.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Input.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Device/Application.h"
#include "Engine/Storage/SettingsStore.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Text.h"
#include "Engine/Audio/AudioSource.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/LevelManager.h"
#include "Scripts/Flow/SoundManager.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Progress/SavedKeys.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/UI/UIManager.h"
#include "Scripts/Utils/AbbrevationUtility.h"
#include "Scripts/Utils/GenericObjectPool.h"

namespace {
engine::SettingsStore& Store() { return engine::Engine::Current().settings(); }
}  // namespace

void GameManager::OnDestroy() {
  // A change made less than SaveInterval before the scene unloads (an upgrade bought just
  // before a restart) would otherwise never reach the store.
  if (moneyDirty) {
    FlushMoneyToPlayerPrefs();
    moneyDirty = false;
  }
  Release();
}

void GameManager::Awake() {
  Claim();

  punishmentTextPool =
      CreatePool("PunishmentTextPool", hitObstaclePunishmentTextObjPrefab.get(), 5);
  mergeEffect1Pool = CreatePool("MergeEffect1Pool", mergeCubeEffect1Prefab.get(), 6);
  mergeEffect2Pool = CreatePool("MergeEffect2Pool", mergeCubeEffect2Prefab.get(), 6);

  // Subscribers of the previous scene's panels must never fire again.
  onUpdateMoney.Clear();
  onLevelFinished.Clear();

  allMoney = SavedKeys::Read(SavedKeys::allMoney);
  allScore = SavedKeys::Read(SavedKeys::allScore);
  if (canvas) {
    if (engine::Transform* label = canvas->transform().Find("AllMoneyUI/AllMoneyText")) {
      allMoneyText = label->gameObject().GetComponent<engine::Text>();
    }
  }
  if (!allMoneyText) engine::Log::Warning("GameManager: no money label under AllMoneyUI/AllMoneyText");
}

GenericObjectPool* GameManager::CreatePool(const char* name, engine::GameObject* templ,
                                           int prewarm) {
  if (templ == nullptr) return nullptr;
  engine::GameObject* holder = engine::GameObject::Create(name, &transform());
  auto* pool = holder->AddComponent<GenericObjectPool>();
  pool->Initialize(templ, nullptr, prewarm);
  return pool;
}

void GameManager::Start() {
  GameStart();
  lastSaveTime = engine::Time::time();
  UpdateMoney(0.f);
  // The target frame rate only applies with vertical sync off.
  engine::Engine::Current().application().SetVSyncCount(0);
}

void GameManager::GameStart() {
  CheckInternetConnection();
  // NBMediation hides the advertising banner here.
  // NBAnalytics sends the level's Start progression event (levelNumber, score -1) here.
}

void GameManager::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::R)) {
    if (LevelManager* level = LevelManager::Instance()) level->Restart();
  }
  if (engine::Input::GetKeyDown(engine::KeyCode::N)) {
    if (LevelManager* level = LevelManager::Instance()) level->NextLevel();
  }

  if (moneyDirty && engine::Time::time() - lastSaveTime >= SaveInterval) {
    FlushMoneyToPlayerPrefs();
    moneyDirty = false;
    lastSaveTime = engine::Time::time();
  }
}

void GameManager::UpdateMoney(float moneyAmount) {
  if (levelEnd) return;
  allMoney += moneyAmount;
  // The label shows the whole coins; adding +0 turns the -0 that trunc gives for a small
  // negative total into the 0 a whole number reads as.
  if (allMoneyText) {
    allMoneyText->text = AbbrevationUtility::AbbreviateNumber(std::trunc(allMoney) + 0.f);
  }
  if (moneyAmount >= 0.f) {
    levelScore += moneyAmount;
    allScore += moneyAmount;
  }
  moneyDirty = true;
  onUpdateMoney.Invoke();
}

void GameManager::FlushMoneyToPlayerPrefs() {
  SavedKeys::Write(SavedKeys::allMoney, allMoney);
  SavedKeys::Write(SavedKeys::allScore, allScore);
  SavedKeys::Write(SavedKeys::levelScore, levelScore);
  Store().Save();
}

void GameManager::OnApplicationPause(bool paused) {
  if (paused && moneyDirty) {
    FlushMoneyToPlayerPrefs();
    moneyDirty = false;
  }
}

void GameManager::OnApplicationQuit() {
  if (moneyDirty) FlushMoneyToPlayerPrefs();
}

void GameManager::GameEnd(bool hasWon) {
  levelEnd = true;
  if (hasWon) {
    levelSuccess = true;
    StartCoroutine(IELevelSuccess());
  } else {
    levelFail = true;
    StartCoroutine(IELevelFail());
    // A lost level loses its stack.
    if (GeneralControl* control = GeneralControl::Instance()) control->cubeListStacked.clear();
  }
  // NBAnalytics sends the Complete or Fail progression event (levelNumber, score -1) here.
  onLevelFinished.Invoke();
  FlushMoneyToPlayerPrefs();
  if (DataManager* data = DataManager::Instance()) data->Save();
}

engine::Routine GameManager::IELevelSuccess() {
  if (UIManager* ui = UIManager::Instance()) ui->OnOpenSuccessPanel();
  if (SoundManager* sound = SoundManager::Instance(); sound && sound->successAudio) {
    sound->successAudio->Play();
  }
  co_await engine::Wait(1.f);
  if (!successPanel) co_return;
  // Popped in over the dimmed level like every other panel; a scene without the UI manager
  // still shows it.
  if (UIManager* ui = UIManager::Instance()) {
    ui->OpenUIObj(successPanel.get(), true);
  } else {
    successPanel->SetActive(true);
  }
}

engine::Routine GameManager::IELevelFail() {
  if (SoundManager* sound = SoundManager::Instance(); sound && sound->failAudio) {
    sound->failAudio->Play();
  }
  co_await engine::Wait(1.f);
  if (failPanel) failPanel->SetActive(true);
}

engine::GameObject* GameManager::GetPunishmentTextFromPool(engine::Transform* parent) {
  if (!punishmentTextPool) return nullptr;
  return punishmentTextPool->GetPooled(parent);
}

void GameManager::ReturnPunishmentTextToPool(engine::GameObject* obj) {
  if (punishmentTextPool) punishmentTextPool->ReturnToPool(obj);
}

void GameManager::CheckInternetConnection() {
  CanvasManager* canvasManager = CanvasManager::Instance();
  engine::GameObject* panel =
      canvasManager ? canvasManager->noInternetConnectionPanelObj.get() : nullptr;
  const bool reachable = engine::Engine::Current().application().internetReachability() !=
                         engine::NetworkReachability::NotReachable;
  if (reachable) {
    if (panel && panel->activeSelf()) {
      // UIManager.CloseUIObj(panel, true) goes here: it pops the panel out and takes the
      // fade panel with it. Until the UI manager exists both are switched off at once, so a
      // network found by the retry button never leaves the level covered.
      panel->SetActive(false);
      if (canvasManager->fadePanel) canvasManager->fadePanel->SetActive(false);
    } else if (panel) {
      panel->SetActive(false);
    }
    engine::Log::Info("Has Internet");
    return;
  }
  if (panel) {
    panel->SetActive(true);
    if (canvasManager->fadePanel) canvasManager->fadePanel->SetActive(true);
    if (auto* retry = panel->GetComponentInChildren<engine::Button>(true)) {
      retry->onClick.RemoveAllListeners();
      retry->onClick.AddListener([self = engine::Ref<GameManager>(this)] {
        if (self) self->CheckInternetConnection();
      });
    }
  }
  engine::Log::Info("No Internet");
}

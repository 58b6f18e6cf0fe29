/*
 * Turns the saved LEVELID into a valid scene index and loads that scene asynchronously. Start
 * checks the network first, and the loading coroutine reads the resulting hasInternet after a
 * short delay. While it is false the coroutine is parked, and a retry click that finds a network
 * sets the flag and lets it go on.
 */
#include "Scripts/Flow/LevelLoader.h"

#include <algorithm>
#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/Device/Application.h"
#include "Engine/Storage/SettingsStore.h"
#include "Engine/UI/Button.h"
#include "Scripts/Flow/LevelManager.h"

int LevelLoader::SceneForSavedLevel(int savedLevelId) {
  // Handled before the clamp, which would also give 1 but would log an error on a normal first
  // start.
  if (savedLevelId == 0) return 1;  // never saved: the first start
  // LEVELID is a build index, not the level number the player sees: endless mode shows 56,
  // 57, ... while it plays scenes from 1..55 again. A value outside them names no scene, and
  // loading it would leave the game on the boot scene for good.
  const int scene = std::clamp(savedLevelId, 1, LevelManager::kLastLevelScene);
  // For example 60 loads scene 55 and -3 loads scene 1, both with an error line.
  if (scene != savedLevelId) {
    engine::Log::Error("LevelLoader: the saved LEVELID " + std::to_string(savedLevelId) +
                       " is no level scene (1.." + std::to_string(LevelManager::kLastLevelScene) +
                       "); loading scene " + std::to_string(scene));
  }
  return scene;
}

void LevelLoader::Start() {
  CheckInternetConnection();
  LoadScene(SceneForSavedLevel(engine::Engine::Current().settings().GetInt("LEVELID", 0)));
}

void LevelLoader::LoadScene(int levelIndex) { StartCoroutine(IELoadScene(levelIndex)); }

engine::Routine LevelLoader::IELoadScene(int levelIndex) {
  co_await engine::Wait(0.3f);
  if (!hasInternet) {
    if (noInternetPanelObj) {
      OpenUIObj(noInternetPanelObj.get());
      if (auto* retry = noInternetPanelObj->GetComponentInChildren<engine::Button>(true)) {
        // Cleared first, so a second LoadScene call does not leave two checks on one click.
        retry->onClick.RemoveAllListeners();
        retry->onClick.AddListener([self = engine::Ref<LevelLoader>(this)] {
          if (self) self->CheckInternetConnection();
        });
      }
    }
    // The retry handler only changes the flag; this wait notices it and resumes the same load with
    // the same levelIndex.
    co_await engine::WaitUntil([this] { return hasInternet; });
  }
  auto operation = engine::SceneManager::LoadSceneAsync(levelIndex);
  while (operation && !operation->isDone()) co_await engine::NextFrame();
}

void LevelLoader::OpenUIObj(engine::GameObject* obj) {
  if (obj == nullptr) return;
  engine::Transform& tr = obj->transform();
  // Read before shrinking, since it is the size the tween returns to: a scale of 1 drops to 0.2
  // and grows back to 1.
  const engine::Vector3 scale = tr.localScale();
  obj->SetActive(true);
  tr.SetLocalScale(scale * 0.2f);
  engine::Tweens::Scale(tr, scale, 0.5f).SetEase(engine::Ease::OutBack);
}

void LevelLoader::CheckInternetConnection() {
  if (engine::Engine::Current().application().internetReachability() !=
      engine::NetworkReachability::NotReachable) {
    if (noInternetPanelObj) noInternetPanelObj->SetActive(false);
    hasInternet = true;
    engine::Log::Info("Has Internet");
  } else {
    hasInternet = false;
    engine::Log::Info("No Internet");
  }
}

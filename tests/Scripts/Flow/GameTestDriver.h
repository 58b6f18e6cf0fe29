#pragma once
// A headless game with every scene registered, and the few moves the flow tests make.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Content/Scenes/GameScenes.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Screen.h"
#include "Engine/Device/Application.h"
#include "Engine/Storage/SettingsStore.h"
#include "Engine/UI/RectTransform.h"

class GameTestDriver {
 public:
  explicit GameTestDriver(std::filesystem::path dataFolder = {}, std::uint32_t seed = 0x5EED1234u)
      : driver(std::move(dataFolder), seed) {
    RegisterGameScenes();
  }

  engine::SettingsStore& store() { return driver.engine().settings(); }
  engine::Application& app() { return driver.engine().application(); }
  int scene() const { return engine::SceneManager::GetActiveSceneBuildIndex(); }
  void SetOnline(bool online) {
    app().SetInternetReachability(online ? engine::NetworkReachability::ReachableViaCarrier
                                         : engine::NetworkReachability::NotReachable);
  }

  // Steps until the active scene is `index` or `seconds` of game time have passed.
  bool RunUntilScene(int index, float seconds = 3.f) {
    for (float t = 0.f; t < seconds; t += engine::HeadlessDriver::kFrame) {
      if (scene() == index) return true;
      driver.Step();
    }
    return scene() == index;
  }

  // Boots like the application does and waits for the first level scene.
  int Boot() {
    driver.LoadScene(0);
    for (int frames = 0; frames < 600 && scene() == 0; ++frames) driver.Step();
    driver.Step();  // the level scene's first frame
    return scene();
  }

  // A real tap on the centre of a UI control.
  void TapControl(const engine::GameObject& control) {
    const engine::Rect r = control.GetComponent<engine::RectTransform>()->GetScreenRect();
    driver.Tap({(r.x + r.width * 0.5f) / static_cast<float>(engine::Screen::width()),
                (r.y + r.height * 0.5f) / static_cast<float>(engine::Screen::height())});
  }

  static engine::GameObject* FindPath(std::string_view root, std::string_view path) {
    engine::GameObject* top = engine::GameObject::Find(root);
    if (top == nullptr) return nullptr;
    engine::Transform* t = top->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  }

  engine::HeadlessDriver driver;
};

#pragma once
// A headless engine with the saved progress and the game session (neither started), so that
// a test sets the money and the levels itself.
#include <gtest/gtest.h>

#include <memory>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Log/Log.h"
#include "Engine/Storage/SettingsStore.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Progress/DataManager.h"

class ShopFixture : public ::testing::Test {
 protected:
  ShopFixture() {
    engine::Log::SetEchoToStderr(false);
    driver = std::make_unique<engine::HeadlessDriver>();
    engine::GameObject* managers = engine::GameObject::Create("Managers");
    data = managers->AddComponent<DataManager>();
    game = managers->AddComponent<GameManager>();
    game->SetEnabled(false);
  }
  ~ShopFixture() override {
    driver.reset();
    engine::Log::SetEchoToStderr(true);
  }

  engine::SettingsStore& store() { return driver->engine().settings(); }

  std::unique_ptr<engine::HeadlessDriver> driver;
  DataManager* data = nullptr;
  GameManager* game = nullptr;
};

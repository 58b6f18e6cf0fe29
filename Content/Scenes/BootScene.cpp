#include "Content/Scenes/BootScene.h"

#include "Content/Scenes/SceneUI.h"
#include "Engine/Core/GameObject.h"
#include "Nimbo/Core/NimboRoot.h"
#include "Nimbo/Tools/Utils/NBAPIHelpers.h"
#include "Platform/RemoteConfigService/RemoteConfigApp.h"
#include "Scripts/Flow/LevelLoader.h"
#include "Scripts/Flow/PerformanceBootstrapper.h"
#include "Scripts/Services/FirebaseRemoteConfig.h"

void BootScene::Build() {
  engine::GameObject::Create("PerformanceBootstrapper")->AddComponent<PerformanceBootstrapper>();

  // The service layer's root object outlives the boot scene; a second boot keeps the first.
  if (engine::GameObject::Find(Nimbo::NimboRoot::OBJECT_NAME) == nullptr) Nimbo::NimboRoot::Create();

  // The experiment flags outlive the boot scene too and are fetched once per start. Their
  // service is answered by the same local server as the publisher's API unless the stand-in
  // was given an address of its own.
  auto& flagSettings = platform::RemoteConfigApp::Settings();
  if (flagSettings.serverUrl.empty()) flagSettings.serverUrl = Nimbo::NBAPIHelpers::ApiUrl();
  if (FirebaseRemoteConfig::Instance() == nullptr) {
    engine::GameObject::Create("FirebaseRemoteConfig")->AddComponent<FirebaseRemoteConfig>();
  }

  engine::Canvas* canvas = SceneUI::CreateCanvas("Canvas", engine::Canvas::RenderMode::ScreenSpace);
  engine::Transform& root = canvas->transform();

  engine::Image* loadingScreen =
      SceneUI::CreateImage("LoadingScreen", root, engine::RectLayout::Stretch(), engine::Color::black);
  SceneUI::CreateText("LoadingText", loadingScreen->transform(),
                      engine::RectLayout::Centered({800.f, 120.f}, {0.f, 200.f}), "LOADING", 72.f);
  engine::Image* loadingBar = SceneUI::CreateImage(
      "LoadingBar", loadingScreen->transform(),
      engine::RectLayout::Centered({800.f, 40.f}, {0.f, -200.f}), engine::Color::white);
  loadingBar->type = engine::Image::Type::Filled;
  loadingBar->fillMethod = engine::Image::FillMethod::Horizontal;

  engine::Image* noInternet = SceneUI::CreateImage(
      "NoInternetPanel", root, engine::RectLayout::Centered({900.f, 700.f}), engine::Color::white);
  SceneUI::CreateText("Title", noInternet->transform(),
                      engine::RectLayout::Centered({800.f, 300.f}, {0.f, 120.f}),
                      "NO INTERNET CONNECTION", 60.f)
      ->color = engine::Color::black;
  SceneUI::CreateButton("RetryButton", noInternet->transform(),
                        engine::RectLayout::Centered({400.f, 140.f}, {0.f, -200.f}), "RETRY");
  noInternet->gameObject().SetActive(false);

  auto* loader = engine::GameObject::Create("LevelLoader")->AddComponent<LevelLoader>();
  loader->loadingScreenObj = &loadingScreen->gameObject();
  loader->noInternetPanelObj = &noInternet->gameObject();
  loader->loadingBar = &loadingBar->gameObject();
}

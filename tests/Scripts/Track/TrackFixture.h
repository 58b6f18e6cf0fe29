#pragma once
// A headless engine with the few managers the runner track's targets read (the section
// controller with the cube templates, the session with the star and bar displays, the saved
// progress, the experiment flags), none of them started, so a test sets the run's numbers
// itself and builds only the targets it shoots.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Content/Templates/CubeTemplates.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/TextMesh.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Slider.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Services/FirebaseRemoteConfig.h"
#include "Scripts/Track/CubeUpPanel.h"

class TrackFixture : public ::testing::Test {
 protected:
  TrackFixture() {
    engine::Log::SetEchoToStderr(false);
    driver = std::make_unique<engine::HeadlessDriver>();
    cubeTemplates = CubeTemplates::BuildLevels();

    engine::GameObject* managers = engine::GameObject::Create("Managers");
    data = Idle(managers->AddComponent<DataManager>());
    flags = Idle(managers->AddComponent<FirebaseRemoteConfig>());
    game = managers->AddComponent<GameManager>();
    game->SetEnabled(false);
    game->canvasWorld = engine::GameObject::Create("CanvasWorld");
    game->cubeUp3StarObjPrefab = StarDisplay(3);
    game->cubeUp4StarObjPrefab = StarDisplay(4);
    game->closedBoxBarPrefab = Bar();

    control = Idle(managers->AddComponent<GeneralControl>());
    control->cubePrefabList = cubeTemplates;
    control->rainbowCubePrefab = CubeTemplates::BuildRainbow();
    control->bombCubePrefab = CubeTemplates::BuildBomb();
    data->starCapacityCount = 3;
  }
  ~TrackFixture() override {
    driver.reset();
    engine::Log::SetEchoToStderr(true);
  }

  template <class T>
  static T* Idle(T* behaviour) {
    behaviour->SetEnabled(false);
    return behaviour;
  }

  // The run's cubes come out at level `level` for a certain box of ratio 1 (60 % of the
  // highest level in the merge field, truncated).
  void SetMergeFieldHighest(int highest) {
    Cube* cube = engine::Instantiate(cubeTemplates[highest - 1].get());
    cube->gameObject().SetActive(false);
    control->cubeListInMergeField.emplace_back(cube);
  }

  // A box template: a unit box collider and mesh, a shell point, shell and chunk templates.
  CubeSpawner* BoxTemplate(CubeSpawner::CubeType type = CubeSpawner::CubeType::NormalCube) {
    engine::GameObject* box = engine::GameObject::CreateTemplate("CubeSpawner");
    box->AddComponent<engine::BoxCollider>(engine::Vector3::one)->SetIsTrigger(true);
    box->AddComponent<engine::MeshRenderer>();
    auto* spawner = box->AddComponent<CubeSpawner>();
    spawner->cubeType = type;
    spawner->isCertainLevel = true;
    spawner->certainLevelRatio = 1.f;
    engine::GameObject* point = engine::GameObject::Create("ClosedBoxPoint", &box->transform());
    spawner->closedBoxPoint = &point->transform();
    spawner->closedBoxPrefab = engine::GameObject::CreateTemplate("Shell");
    spawner->closedBoxFinalPrefab = engine::GameObject::CreateTemplate("FinalShell");
    spawner->closedBoxFracturedPrefab = Chunks();
    spawner->closedBoxFracturedFinalPrefab = Chunks();
    engine::GameObject* text = engine::GameObject::Create("FinalValueText", &box->transform());
    spawner->finalValueText = text->AddComponent<engine::TextMesh>();
    return spawner;
  }

  CubeSpawner* PlaceBox(const CubeSpawner* templ, engine::Vector3 at) {
    return engine::Instantiate(templ, at, engine::Quaternion::identity);
  }

  // Enough frames for a box's deferred start (cube, prepared cubes, display, shell, bar).
  void Settle(int frames = 8) { driver->Step(frames); }

  static std::vector<float> StarFills(const CubeSpawner& box) {
    std::vector<float> fills;
    if (!box.cubeUpPanelObj) return fills;
    for (const auto& star : box.cubeUpPanelObj->GetComponent<CubeUpPanel>()->starFillImageList) {
      fills.push_back(star->fillAmount());
    }
    return fills;
  }

  std::unique_ptr<engine::HeadlessDriver> driver;
  std::vector<engine::Ref<Cube>> cubeTemplates;
  DataManager* data = nullptr;
  FirebaseRemoteConfig* flags = nullptr;
  GameManager* game = nullptr;
  GeneralControl* control = nullptr;

 private:
  static engine::GameObject* StarDisplay(int stars) {
    engine::GameObject* display = engine::GameObject::CreateTemplate("CubeUpStars");
    auto* panel = display->AddComponent<CubeUpPanel>();
    for (int i = 0; i < stars; ++i) {
      engine::GameObject* star = engine::GameObject::Create("Star", &display->transform());
      auto* image = star->AddComponent<engine::Image>();
      image->SetFillAmount(0.f);
      panel->starFillImageList.emplace_back(image);
    }
    return display;
  }
  static engine::GameObject* Bar() {
    engine::GameObject* bar = engine::GameObject::CreateTemplate("ClosedBoxBar");
    bar->AddComponent<engine::Slider>();
    return bar;
  }
  static engine::GameObject* Chunks() {
    engine::GameObject* broken = engine::GameObject::CreateTemplate("Fractured");
    for (int i = 0; i < 3; ++i) engine::GameObject::Create("Chunk", &broken->transform());
    return broken;
  }
};

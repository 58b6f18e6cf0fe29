#pragma once
// A small runner-section scene for gate tests: the managers a gate reads (the run's damage
// per second, the wall-bar template under a world canvas, the gate-hit sound) and gates
// built as a level builder would build them, with both looks, the type icons, the labels
// and, on request, a wall of kinematic bricks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/TextMesh.h"
#include "Engine/UI/UI.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Flow/SoundManager.h"
#include "Scripts/Gates/Gate.h"
#include "Scripts/Sections/GeneralControl.h"

// Which managers a test scene holds.
struct GateSceneManagers {
  bool generalControl = true;
  bool gameManager = true;
  bool soundManager = true;
};
// A wall in front of a gate: its strength as a fraction of the wall limit and its bricks.
struct GateSceneWall {
  float startRatio = 0.f;
  int bricks = 0;
};

class GateScene : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.f / 60.f;
  static constexpr const char* kHitClip = "GateHitAudio";
  using Managers = GateSceneManagers;
  using Wall = GateSceneWall;

  GateScene() {
    engine::Log::SetEchoToStderr(false);
    NewScene();
  }
  ~GateScene() override { engine::Log::SetEchoToStderr(true); }

  // A fresh engine for the next case (one engine at a time).
  void NewScene() {
    driver.reset();
    driver = std::make_unique<engine::HeadlessDriver>();
    engine::AudioSystem::TakePlayRequests();
  }

  void BuildManagers(float damagePerSecond, Managers with = {}) {
    if (with.generalControl) {
      control = engine::GameObject::Create("GeneralControl")->AddComponent<GeneralControl>();
      control->damagePerSecond = damagePerSecond;
    }
    if (with.gameManager) {
      game = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
      game->canvasWorld = &engine::UI::CreateCanvas("CanvasWorld", engine::Canvas::RenderMode::WorldSpace)->gameObject();
      engine::GameObject* bar = engine::GameObject::CreateTemplate("WallBar");
      engine::UI::CreateSlider(bar->transform(), "Slider", 0.f, 1.f, 1.f);
      game->wallBarObjPrefab = bar;
    }
    if (with.soundManager) {
      SoundManager* sound = engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>();
      engine::GameObject* audio = engine::GameObject::Create(kHitClip, &sound->transform());
      sound->gateHitAudio = audio->AddComponent<engine::AudioSource>(engine::AudioClip::Create(kHitClip, 0.1f, 550.f));
    }
  }

  // A gate with a trigger frame tagged "gate"; Start runs on the next frame.
  Gate* BuildGate(Gate::GateType type, float startValueRatio, engine::Vector3 at = {}, Wall wall = {}) {
    engine::GameObject* root = engine::GameObject::Create("Gate");
    root->tag = "gate";
    root->transform().SetPosition(at);
    root->AddComponent<engine::BoxCollider>(engine::Vector3{2.f, 3.f, 0.2f})->SetIsTrigger(true);
    Gate* gate = root->AddComponent<Gate>();
    gate->gateType = type;
    gate->startValueRatio = startValueRatio;
    engine::Transform& t = root->transform();
    gate->gateTypeText = Child(t, "GateTypeText", {0.f, 2.f, 0.f})->AddComponent<engine::TextMesh>();
    gate->valueText = Child(t, "ValueText", {0.f, 1.f, 0.f})->AddComponent<engine::TextMesh>();
    gate->gateObjPositive = Child(t, "Positive", {});
    gate->gateObjNegative = Child(t, "Negative", {});
    gate->gunPlusIcon = Child(t, "GunPlusIcon", {});
    gate->doubleShootIcon = Child(t, "DoubleShootIcon", {});
    gate->tripleShootIcon = Child(t, "TripleShootIcon", {});
    gate->pentaShootIcon = Child(t, "PentaShootIcon", {});
    if (wall.bricks > 0 || wall.startRatio > 0.f) {
      gate->hasWall = true;
      gate->wallStartRatio = wall.startRatio;
      engine::GameObject* wallObj = Child(t, "Wall", {0.f, 0.f, -1.f});
      wallObj->SetActive(false);  // shown by the gate
      gate->wallObj = wallObj;
      for (int i = 0; i < wall.bricks; ++i) {
        engine::GameObject* brick = Child(wallObj->transform(), "Brick" + std::to_string(i),
                                          {static_cast<float>(i) - 1.5f, 0.5f, 0.f});
        brick->AddComponent<engine::BoxCollider>(engine::Vector3{0.9f, 0.5f, 0.3f});
        brick->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        gate->fallBricks.emplace_back(brick);
      }
      gate->wallBarPoint = &Child(t, "WallBarPoint", {0.f, 3.f, -1.f})->transform();
    }
    return gate;
  }

  static engine::GameObject* Child(engine::Transform& parent, const std::string& name, engine::Vector3 local) {
    engine::GameObject* child = engine::GameObject::Create(name, &parent);
    child->transform().SetLocalPosition(local);
    return child;
  }

  // Plays of the gate-hit sound since the last call.
  static std::vector<engine::AudioPlayRequest> HitSounds() {
    std::vector<engine::AudioPlayRequest> out;
    for (engine::AudioPlayRequest& r : engine::AudioSystem::TakePlayRequests()) {
      if (r.clip == kHitClip && r.kind == engine::AudioPlayRequest::Kind::Play) out.push_back(std::move(r));
    }
    return out;
  }

  void Frame(int frames = 1) { driver->Step(frames, kFrame); }

  std::unique_ptr<engine::HeadlessDriver> driver;
  GeneralControl* control = nullptr;
  GameManager* game = nullptr;
};

#include "Content/Templates/FinalTemplates.h"

#include <memory>
#include <string>

#include "Content/Templates/TrackTemplates.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/LayerMask.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/TextMesh.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Track/FinalMultipleObject.h"
#include "Scripts/Track/Obstacle.h"

namespace {
const engine::Color kFinalBox(0.3f, 0.5f, 0.95f, 1.f);
const engine::Color kRewardPlate(1.f, 0.85f, 0.3f, 1.f);
const engine::Color kTakenPlate(0.4f, 0.4f, 0.45f, 1.f);
}  // namespace

FinalTemplates& FinalTemplates::Get() {
  engine::Engine& eng = engine::Engine::Current();
  if (FinalTemplates* existing = eng.GetSystem<FinalTemplates>()) return *existing;
  FinalTemplates* templates = eng.AddSystem(std::make_unique<FinalTemplates>());
  templates->Build();
  return *templates;
}

void FinalTemplates::Build() {
  finalCubeBox = TrackTemplates::BuildCubeBox("FinalCubeSpawner");
  row = BuildRow(finalCubeBox.get());
}

FinalMultipleObject* FinalTemplates::BuildRow(CubeSpawner* hidden) {
  using T = TrackTemplates;
  engine::GameObject* go = engine::GameObject::CreateTemplate("FinalMultipleObstacle");
  engine::Transform& t = go->transform();
  // The boxes come first among the children: the row reads its box list from them.
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* box = T::Child(t, "FinalBox" + std::to_string(i),
                                       {(static_cast<float>(i) - 1.f) * kBoxSpacing, 0.f, 0.f});
    box->tag = "obstacle";
    box->layer = engine::LayerMask::NameToLayer("Obstacle");
    T::Box(*box, {kBoxSpacing, 2.f, 1.5f}, {0.f, 1.f, 0.f});
    T::Shape(box->transform(), "Block", engine::PrimitiveType::Cube, {0.f, 1.f, 0.f}, {kBoxSpacing - 0.15f, 2.f, 1.5f},
             "FinalBox", kFinalBox);
    auto* obstacle = box->AddComponent<Obstacle>();
    obstacle->valueText = T::Label(box->transform(), "ValueText", {0.f, 1.1f, -0.8f}, 0.8f);
    obstacle->cubeSpawnerPrefab = hidden;
  }
  auto* row = go->AddComponent<FinalMultipleObject>();
  engine::GameObject* reward = T::Child(t, "Reward", {kRewardX, 0.f, 0.f});
  T::Shape(reward->transform(), "Plate", engine::PrimitiveType::Cylinder, {0.f, 0.3f, 0.f}, {2.f, 0.3f, 2.f},
           "RewardPlate", kRewardPlate);
  row->rewardObject = reward;
  row->cubePoint = &T::Child(reward->transform(), "CubePoint", {0.f, 1.2f, 0.f})->transform();
  row->takenRewardMat = T::Paint("TakenRewardPlate", kTakenPlate);
  return row;
}

#include "Content/Templates/FinalTemplates.h"

#include <memory>
#include <string>

#include "Content/Templates/TrackTemplates.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/LayerMask.h"
#include "Engine/Render/Animator.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/TextMesh.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Track/Chest.h"
#include "Scripts/Track/FinalMultipleObject.h"
#include "Scripts/Track/Obstacle.h"

namespace {
const engine::Color kFinalBox(0.3f, 0.5f, 0.95f, 1.f);
const engine::Color kRewardPlate(1.f, 0.85f, 0.3f, 1.f);
const engine::Color kTakenPlate(0.4f, 0.4f, 0.45f, 1.f);
const engine::Color kChestWood(0.55f, 0.33f, 0.15f, 1.f);
const engine::Color kChestGold(1.f, 0.8f, 0.2f, 1.f);

// A chest stands every few rows, with richer gifts further on. The first ones hold cubes a
// new player has just reached; the later ones a rainbow, then a bomb as well.
const FinalTemplates::ChestContents kDefaultChests[] = {
    {4, {3, 4}, 0, 0},
    {8, {4, 5, 5}, 0, 0},
    {12, {5, 6}, 1, 0},
    {16, {6, 7, 7}, 1, 0},
    {20, {7, 8}, 1, 1},
    {22, {8, 9, 9}, 1, 1},
};
// Count 0 rows give levels 1 to 19, count 1 from 18, count 2 from 28: each platform chest
// holds cubes of the rows around it.
const FinalTemplates::ChestContents kPlatformChests[] = {
    {6, {6, 7, 8}, 1, 0},
    {6, {22, 23, 24}, 1, 0},
    {6, {32, 33, 34}, 1, 1},
};
}  // namespace

std::span<const FinalTemplates::ChestContents> FinalTemplates::DefaultChests() { return kDefaultChests; }
std::span<const FinalTemplates::ChestContents> FinalTemplates::PlatformChests() { return kPlatformChests; }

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
  for (const ChestContents& contents : DefaultChests()) chests.emplace_back(BuildChest(contents));
  for (std::size_t i = 0; i < platformChests.size(); ++i) platformChests[i] = BuildChest(PlatformChests()[i]);
}

Chest* FinalTemplates::BuildChest(const ChestContents& contents) {
  using T = TrackTemplates;
  engine::GameObject* go = engine::GameObject::CreateTemplate("Chest" + std::to_string(contents.openLevel));
  go->tag = "chest";
  go->layer = engine::LayerMask::NameToLayer("Obstacle");
  T::Box(*go, {kChestWidth, 3.f, 2.f}, {0.f, 1.5f, 0.f});
  engine::Transform& t = go->transform();
  auto* chest = go->AddComponent<Chest>();
  chest->openLevel = contents.openLevel;
  chest->giftNormalCubesLevel = contents.normalCubeLevels;
  chest->giftRainbowCubeCount = contents.rainbowCubes;
  chest->giftBombCubeCount = contents.bombCubes;
  chest->value = 50.f;  // priced from the rows around it at the finish line

  engine::GameObject* model = T::Child(t, "ChestModel");
  engine::Transform& m = model->transform();
  T::Shape(m, "Body", engine::PrimitiveType::Cube, {0.f, 1.f, 0.f}, {5.f, 2.f, 2.f}, "ChestWood", kChestWood);
  T::Shape(m, "Band", engine::PrimitiveType::Cube, {0.f, 1.f, 0.f}, {5.1f, 0.3f, 2.1f}, "ChestGold", kChestGold);
  // The closed chest bars the whole row; the bar slides away with it when it opens.
  T::Shape(m, "Bar", engine::PrimitiveType::Cube, {0.f, 0.25f, 0.f}, {kChestWidth, 0.5f, 1.2f}, "ChestGold", kChestGold);
  // The lid turns on its back edge.
  engine::GameObject* lid = T::Child(m, "Lid", {0.f, 2.f, 1.f});
  T::Shape(lid->transform(), "Top", engine::PrimitiveType::Cube, {0.f, 0.3f, -1.f}, {5.f, 0.6f, 2.f}, "ChestWood",
           kChestWood);
  T::Shape(lid->transform(), "Lock", engine::PrimitiveType::Cube, {0.f, 0.f, -2.05f}, {0.6f, 0.6f, 0.2f}, "ChestGold",
           kChestGold);
  auto* animator = lid->AddComponent<engine::Animator>();
  animator->controller = "ChestOpen";
  animator->SetEnabled(false);
  chest->chestObj = model;
  chest->chestAnimator = animator;
  chest->valueText = T::Label(t, "ValueText", {0.f, 1.2f, -1.15f}, 0.9f);
  chest->valueText->text = "50";
  // Behind and above the runner's stop, looking at the gifts landing before the chest.
  engine::GameObject* point = T::Child(t, "CameraPoint", {0.f, 11.f, -22.f});
  point->transform().SetLocalEulerAngles({28.f, 0.f, 0.f});
  chest->cameraPoint = &point->transform();
  return chest;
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
    T::Box(*box, {kBoxWidth, 2.f, 1.5f}, {0.f, 1.f, 0.f});
    T::Shape(box->transform(), "Block", engine::PrimitiveType::Cube, {0.f, 1.f, 0.f}, {kBoxWidth - 0.15f, 2.f, 1.5f},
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

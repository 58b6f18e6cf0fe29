/*
 * Builds the area past the finish line under the runner root and hangs it all on one FinalSection
 * component. The rows themselves are not made here: the section only receives their template, the
 * chest templates and the parent to put them under. The section component has to exist before the
 * best reward is built, because that helper writes its objects straight into the section's fields.
 * Section and runner are wired both ways: the section points to the runner, and the runner gets a
 * camera point that sits among the rows. The track's root must already be in the parts.
 */
#include "Content/Scenes/Level/FinalSectionBuilder.h"

#include <algorithm>

#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Content/Templates/CubeTemplates.h"
#include "Content/Templates/FinalTemplates.h"
#include "Content/Templates/GameTemplates.h"
#include "Content/Templates/TrackTemplates.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/LayerMask.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/TextMesh.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Runner/RunObject.h"
#include "Scripts/Track/Chest.h"
#include "Scripts/Track/FinalSection.h"
#include "Scripts/Track/HighScoreSign.h"

namespace {

// Counted from 1, while the template list is indexed from 0: level 20 is cubes[19].
constexpr int kBestRewardLevel = 20;
const engine::Color kFinalFloor(0.45f, 0.5f, 0.6f, 1.f);
const engine::Color kPedestal(1.f, 0.85f, 0.3f, 1.f);
const engine::Color kSign(0.95f, 0.3f, 0.55f, 1.f);

// The best reward: a pedestal across the floor that ends the run on touch, the big cube of
// level 20 on it (a picture, never a live cube) and its effect.
void BuildBestReward(FinalSection& section, engine::Transform& parent) {
  using T = TrackTemplates;
  engine::GameObject* reward = T::Child(parent, "FinalBestReward");
  reward->tag = "finalBestReward";
  // Centred at half its height, the box reaches from y 0 to 3 and over the full 16 units of floor
  // width, so the runner cannot pass beside it. As a trigger it reports the touch without
  // blocking.
  T::Box(*reward, {FinalSectionBuilder::kFloorWidth, 3.f, 1.f}, {0.f, 1.5f, 0.f})->SetIsTrigger(true);
  T::Shape(reward->transform(), "Pedestal", engine::PrimitiveType::Cube, {0.f, 0.4f, 0.f}, {6.f, 0.8f, 3.f},
           "BestRewardPedestal", kPedestal);
  section.finalBestRewardObject = reward;

  const GameTemplates& templates = GameTemplates::Get();
  // The size test keeps the index in range. With 20 or more templates this is cubes[19]; with
  // fewer it is null, the section gets a null cube and the label below stays empty, but the
  // picture is still built.
  Cube* best = kBestRewardLevel <= static_cast<int>(templates.cubes.size()) ? templates.cubes[kBestRewardLevel - 1].get()
                                                                             : nullptr;
  section.finalBestRewardCube = best;
  engine::GameObject* cube = T::Shape(reward->transform(), "FinalBestRewardCube", engine::PrimitiveType::Cube,
                                      {0.f, 2.3f, 0.f}, engine::Vector3::one * 3.f, "BestRewardCube",
                                      CubeTemplates::LevelColor(kBestRewardLevel));
  engine::TextMesh* label = T::Label(cube->transform(), "Label", {0.f, 0.f, -0.52f}, 0.3f);
  // The text is taken from the template's own label, so the picture shows the same number as the
  // real cube.
  const engine::TextMesh* shown = best ? best->GetComponentInChildren<engine::TextMesh>(true) : nullptr;
  label->text = shown ? shown->text : "";
  section.finalBestRewardCubeObj = cube;

  engine::GameObject* particles = T::Child(reward->transform(), "FinalBestRewardParticle", {0.f, 2.5f, 0.f});
  auto* effect = particles->AddComponent<engine::ParticleSystem>();
  effect->loop = true;
  effect->emissionRate = 20.f;
  effect->startLifetime = 1.f;
  effect->startColor = engine::Color::yellow;
  section.finalBestRewardParticleObj = particles;
}

// The sign beside the floor; its children show once there is a score.
void BuildHighScoreSign(engine::Transform& parent) {
  using T = TrackTemplates;
  engine::GameObject* sign = T::Child(parent, "HighScoreSign");
  sign->AddComponent<HighScoreSign>();
  // One unit inside the floor's right edge: 16 * 0.5 - 1 = 7. The board is centred at 6 and 2.4
  // wide, so it spans x 4.8 to 7.2 and stays over the floor.
  const float x = FinalSectionBuilder::kFloorWidth * 0.5f - 1.f;
  T::Shape(sign->transform(), "Post", engine::PrimitiveType::Cube, {x, 1.5f, 0.f}, {0.2f, 3.f, 0.2f}, "HighScoreSign", kSign);
  T::Shape(sign->transform(), "Board", engine::PrimitiveType::Cube, {x - 1.f, 3.f, 0.f}, {2.4f, 0.9f, 0.1f},
           "HighScoreSign", kSign);
  T::Label(sign->transform(), "Text", {x - 1.f, 3.f, -0.1f}, 0.5f)->text = "BEST";
  // The strip lies from y 0.005 to 0.055, just above the floor's top at y 0, so the two surfaces
  // do not coincide and flicker.
  T::Shape(sign->transform(), "Line", engine::PrimitiveType::Cube, {0.f, 0.03f, 0.f},
           {FinalSectionBuilder::kFloorWidth, 0.05f, 0.25f}, "HighScoreSign", kSign);
}

}  // namespace

void FinalSectionBuilder::Build(LevelSceneParts& parts, RunObject& runner, engine::Vector3 origin) {
  using T = TrackTemplates;
  engine::Transform& root = parts.runnerRoot->transform();
  engine::GameObject* go = T::Child(root, "FinalSection", origin);
  auto* section = go->AddComponent<FinalSection>();
  section->runObject = &runner;

  // Centred at half its length, so the floor starts at the section's origin and runs 580 units
  // forward; at y -0.5 with a height of 1 its top is at y 0.
  engine::GameObject* floor = T::Child(go->transform(), "FinalGround", {0.f, -0.5f, kFloorLength * 0.5f});
  floor->layer = engine::LayerMask::NameToLayer("Track");
  floor->AddComponent<engine::BoxCollider>(engine::Vector3{kFloorWidth, 1.f, kFloorLength});
  // The picture is a child with the collider's size; change both together, or the visible floor
  // and the solid one differ.
  T::Shape(floor->transform(), "Mesh", engine::PrimitiveType::Cube, {}, {kFloorWidth, 1.f, kFloorLength}, "FinalTrack",
           kFinalFloor);

  // The rows and the best reward share one frame: the section places both along its z.
  engine::Transform& rows = T::Child(go->transform(), "FinalObstacles")->transform();
  section->finalObtaclesParent = &rows;
  const FinalTemplates& templates = FinalTemplates::Get();
  section->finalMultipleObstaclePrefab = templates.row;
  section->chestsPrefabList = templates.chests;
  // std::copy does not grow its target, so chestPrefabForPlatforms must already have room for
  // every platform chest.
  std::copy(templates.platformChests.begin(), templates.platformChests.end(), section->chestPrefabForPlatforms.begin());
  BuildBestReward(*section, go->transform());
  BuildHighScoreSign(go->transform());
  // The runner moves this point's z to just before the furthest broken row.
  runner.cameraPoint6 = &T::Child(rows, "CameraPoint6", {0.f, 11.f, 0.f})->transform();
  // The angles are local because the point is a child of the rows, which also lets its z be
  // compared with theirs.
  runner.cameraPoint6->SetLocalEulerAngles({38.f, 0.f, 0.f});
}

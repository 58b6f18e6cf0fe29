#pragma once
// The managers the track pieces read when they start, for a runner test scene: the run's
// damage per second, the cube templates, the star displays and the shell's bar under a
// world canvas. The managers themselves stay idle.
#include "Content/Templates/GameTemplates.h"
#include "Content/Templates/TrackTemplates.h"
#include "Engine/Core/GameObject.h"
#include "Engine/UI/UI.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Services/FirebaseRemoteConfig.h"
#include "tests/Scripts/Runner/RunnerTestScene.h"

namespace runner_test {

inline void BuildTrackManagers(RunnerTestScene& scene, float damagePerSecond) {
  const auto idle = [](auto* behaviour) {
    behaviour->SetEnabled(false);
    return behaviour;
  };
  scene.control->damagePerSecond = damagePerSecond;
  scene.control->cubePrefabList = GameTemplates::Get().cubes;
  engine::GameObject* managers = engine::GameObject::Create("Managers");
  idle(managers->AddComponent<DataManager>())->starCapacityCount = 3;
  idle(managers->AddComponent<FirebaseRemoteConfig>());
  GameManager* game = idle(managers->AddComponent<GameManager>());
  game->canvasWorld = &engine::UI::CreateCanvas("CanvasWorld", engine::Canvas::RenderMode::WorldSpace)->gameObject();
  const TrackTemplates& track = TrackTemplates::Get();
  game->cubeUp3StarObjPrefab = track.cubeUp3Stars;
  game->cubeUp4StarObjPrefab = track.cubeUp4Stars;
  game->closedBoxBarPrefab = track.closedBoxBar;
  game->wallBarObjPrefab = track.wallBar;
}

}  // namespace runner_test

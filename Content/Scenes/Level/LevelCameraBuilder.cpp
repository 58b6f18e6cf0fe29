/*
 * Creates the tagged main camera, raised to y 12 and turned 35 degrees about x, and leaves its
 * MainCamera component in the parts for whatever is built or wired afterwards.
 */
#include "Content/Scenes/Level/LevelCameraBuilder.h"

#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Engine/Audio/AudioListener.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Render/Camera.h"
#include "Scripts/Flow/MainCamera.h"

void LevelCameraBuilder::Build(LevelSceneParts& parts) {
  engine::GameObject* go = engine::GameObject::Create("Main Camera");
  go->tag = "MainCamera";
  go->transform().SetPosition({0.f, 12.f, -14.f});
  go->transform().SetEulerAngles({35.f, 0.f, 0.f});
  go->AddComponent<engine::Camera>();
  go->AddComponent<engine::AudioListener>();
  parts.mainCamera = go->AddComponent<MainCamera>();
}

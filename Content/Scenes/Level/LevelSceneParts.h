#pragma once
// What the level scene's builders have made so far, for the builders after them to wire
// (the references the editor would drag between objects).
namespace engine {
class GameObject;
class Text;
}  // namespace engine
class CanvasManager;
class CanvasWorldManager;
class MainCamera;
class SoundManager;
class GunManager;
class RunObject;
namespace engine {
class Transform;
}

struct LevelSceneParts {
  MainCamera* mainCamera = nullptr;
  CanvasManager* canvasManager = nullptr;
  CanvasWorldManager* canvasWorldManager = nullptr;
  SoundManager* soundManager = nullptr;
  engine::GameObject* canvas = nullptr;
  engine::GameObject* canvasWorld = nullptr;
  engine::GameObject* successPanel = nullptr;
  engine::GameObject* failPanel = nullptr;
  engine::GameObject* failPanelRetryButton = nullptr;
  engine::GameObject* loadingScreen = nullptr;
  engine::GameObject* loadingBar = nullptr;
  engine::Text* levelText = nullptr;

  // The merge and upgrade area, for the section controller.
  engine::GameObject* mergeUpgradeRoot = nullptr;
  engine::Transform* cubeSpawnPoint = nullptr;
  engine::Transform* cubeLimitPoint1 = nullptr;
  engine::Transform* cubeLimitPoint2 = nullptr;
  engine::Transform* cameraPoint2 = nullptr;
  engine::GameObject* goLine = nullptr;
  GunManager* gunManager = nullptr;
  // The runner track.
  engine::GameObject* runnerRoot = nullptr;
  engine::Transform* cameraPoint3 = nullptr;
  engine::Transform* cameraPoint4 = nullptr;
  RunObject* runObject = nullptr;
};

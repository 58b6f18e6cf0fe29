#pragma once
// Builds one level scene from its data file: camera, screen and world canvases, sounds and
// one instance of every game singleton, wired as the editor would. Each kind of content
// has its own step; the sections of a level add theirs to Build.
#include "Content/Scenes/LevelData.h"
#include "Engine/Core/Object.h"

namespace engine {
class Text;
}
class CanvasManager;
class CanvasWorldManager;
class GameManager;
class LevelManager;
class MainCamera;
class SoundManager;

class LevelScene {
 public:
  static void Build(const LevelData& data);

  // What the steps have built so far, for the steps after them to wire.
  struct Parts {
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
  };

 private:
  static void BuildCamera(Parts& parts);
  static void BuildScreenCanvas(Parts& parts);
  static void BuildWorldCanvas(Parts& parts);
  static void BuildSounds(Parts& parts);
  static void BuildManagers(Parts& parts, const LevelData& data);
};

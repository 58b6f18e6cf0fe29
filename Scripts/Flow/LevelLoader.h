#pragma once
// The boot scene's loader: waits a moment, holds on the no-connection panel while the
// device has no network, then loads the saved level scene.
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"

class LevelLoader : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> loadingScreenObj;
  // Its first button is the retry button.
  engine::Ref<engine::GameObject> noInternetPanelObj;
  engine::Ref<engine::GameObject> loadingBar;
  bool hasInternet = false;

  void LoadScene(int levelIndex);
  // Pops the panel in from a fifth of its size with an overshoot.
  void OpenUIObj(engine::GameObject* obj);
  void CheckInternetConnection();
  // The level scene to load for the saved "LEVELID": 1 when never saved, else the nearest
  // level scene (with an error line when the saved value names none).
  static int SceneForSavedLevel(int savedLevelId);

  void Start() override;

 private:
  engine::Routine IELoadScene(int levelIndex);
};

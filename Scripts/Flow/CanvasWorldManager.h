#pragma once
// The world-space gun progress display (root, level slider, level label), wired in the scene.
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/Text.h"
#include "Scripts/Utils/SceneSingleton.h"

class CanvasWorldManager : public engine::Behaviour, public SceneSingleton<CanvasWorldManager> {
 public:
  engine::Ref<engine::GameObject> gunManagerUIObjects;
  engine::Ref<engine::Slider> gunLevelSlider;
  engine::Ref<engine::Text> gunLevelText;

  CanvasWorldManager() = default;
  CanvasWorldManager(const CanvasWorldManager&) = default;
  ~CanvasWorldManager() override = default;

  void Awake() override;
  void OnDestroy() override;
};

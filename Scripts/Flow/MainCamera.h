#pragma once
// The game camera: glides onto a camera point, then follows it (x eased, y and z exact).
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"
#include "Scripts/Utils/SceneSingleton.h"

class MainCamera : public engine::Behaviour, public SceneSingleton<MainCamera> {
 public:
  static constexpr float kFollowSharpness = 3.5f;

  engine::Ref<engine::Transform> followObject;
  bool isFollow = false;

  MainCamera() = default;
  MainCamera(const MainCamera&) = default;
  ~MainCamera() override = default;

  void SetFollowObject(engine::Transform* followTr, float startSetPosTime);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};

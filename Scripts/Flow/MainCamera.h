#pragma once
// The game camera: glides onto a camera point, then follows it (x eased, y and z exact).
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"

class MainCamera : public engine::Behaviour {
 public:
  static constexpr float kFollowSharpness = 3.5f;

  inline static MainCamera* instance = nullptr;
  static MainCamera* Instance() { return instance; }

  engine::Ref<engine::Transform> followObject;
  bool isFollow = false;

  MainCamera() = default;
  MainCamera(const MainCamera&) = default;
  ~MainCamera() override;

  void SetFollowObject(engine::Transform* followTr, float startSetPosTime);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};

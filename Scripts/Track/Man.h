#pragma once
// A numbered figure on the runner track: bullets count his number down, he may carry a cube
// box in his hand, and below 1 he dies, drops the box and is removed a little later.
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"

#include <memory>

namespace engine {
class Animator;
class Material;
class TextMesh;
}  // namespace engine
class CubeSpawner;

class Man : public engine::Behaviour {
 public:
  static constexpr float kRemoveDelay = 2.5f;

  bool hasCube = false;
  bool isCertainLevel = false;
  bool isTextClosed = false;
  float certainLevelRatio = 0.f;
  engine::Ref<CubeSpawner> cubeSpawnerPrefab;
  float startRatio = 1.f;
  engine::Ref<engine::Transform> cubePoint;
  engine::Ref<engine::TextMesh> valueText;
  std::shared_ptr<engine::Material> deadMat;
  engine::Ref<CubeSpawner> cubeSpawnerObj;
  float value = 0.f;
  float startValue = 0.f;
  engine::Ref<engine::Animator> animator;
  bool isDead = false;
  bool canHitAnim = true;
  engine::Vector3 firstScaleCubeSpawner;
  engine::Vector3 firstScaleBeforeHit;

  Man() = default;
  Man(const Man&) = default;
  ~Man() override = default;

  void OnHitObstacle(float damageAmount);
  void OnBreakObstacle();
  void SetValue(float value1);

  void Start() override;

 private:
  engine::Routine IEHitAnim();
  void ShowValue();
};

#pragma once
// A numbered block on the runner track: bullets count its number down, a spiral part of the
// model travels and turns with the damage taken, and below 1 it breaks, dropping the cube box
// it may hold. The boxes of the final rows are obstacles too.
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"
#include "Scripts/Cubes/CubeSpawner.h"

namespace engine {
class TextMesh;
}
class FinalSection;
class FinalMultipleObject;

class Obstacle : public engine::Behaviour {
 public:
  static constexpr float kMinAnimTime = 0.24f;
  static constexpr float kMaxAnimTime = 0.32f;

  bool hasCube = false;
  bool isCertainLevel = false;
  CubeSpawner::CubeType cubeType = CubeSpawner::CubeType::NormalCube;
  float certainLevelRatio = 0.f;
  engine::Ref<CubeSpawner> cubeSpawnerPrefab;
  float startRatio = 1.f;
  engine::Ref<engine::Transform> spiralTr;
  engine::Ref<engine::Transform> cubePoint;
  engine::Ref<engine::Transform> dropPoint;
  engine::Ref<engine::Transform> spiralLastPoint;
  engine::Ref<engine::TextMesh> valueText;
  engine::Ref<FinalSection> finalSection;
  engine::Ref<FinalMultipleObject> finalMultipleObstacle;
  bool isFinalObs = false;
  float finalValue = 0.f;
  int finalIndex = 0;
  engine::Ref<CubeSpawner> cubeSpawnerObj;
  float breakPercent = 0.f;
  float startValue = 0.f;
  float value = 0.f;
  engine::Vector3 spiralFirstPos;
  engine::Vector3 firstScaleCubeSpawner;
  bool _shouldUpdateCubeSpawnerPosition = false;
  bool _isBreaking = false;

  Obstacle() = default;
  Obstacle(const Obstacle&) = default;
  ~Obstacle() override = default;

  // Seconds the spiral takes for one hit, from the run gun's fire rate (0 when there is none).
  static float HitAnimationTime(float fireRate);

  void OnHitObstacle(float damageAmount);
  void SetValue(float value1);
  void EnsureFinalCubeSpawnerInitialized();
  void OnBreakObstacle();

  void Start() override;
  void Update() override;

 private:
  engine::Routine IEBreakAfter(float seconds);
  void ShowValue();
};

/*
 * Start sets the number and spawns any box, OnHitObstacle lowers value and sends the spiral to a
 * matching pose, and the hit that leaves value below 1 starts the wait that ends in
 * OnBreakObstacle and destruction. An ordinary block keeps its box at cubePoint through Update
 * until the drop, while a final one spawns it inactive and reveals it at the first hit.
 * breakPercent is measured against startValue, so whoever changes the number must set both
 * together, as Start and SetValue do.
 */
#include "Scripts/Track/Obstacle.h"

#include <algorithm>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Render/TextMesh.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Track/FinalMultipleObject.h"
#include "Scripts/Track/FinalSection.h"

namespace {
constexpr float kValuePerDamage = 8.f;
constexpr float kSpiralTurn = 180.f;
}  // namespace

// A faster gun gets a shorter animation, within the two limits: rate 3.5 gives 0.28 s, rate 2
// gives 0.49 and is cut to 0.32, rate 5 gives 0.196 and is raised to 0.24.
float Obstacle::HitAnimationTime(float fireRate) {
  if (fireRate <= 0.f) return kMinAnimTime;
  return std::clamp(0.98f / fireRate, kMinAnimTime, kMaxAnimTime);
}

void Obstacle::Start() {
  float startAt = 0.f;
  if (isFinalObs) {
    EnsureFinalCubeSpawnerInitialized();
    startAt = finalValue;
  } else {
    if (hasCube && cubeSpawnerPrefab) {
      const engine::Vector3 at = cubePoint ? cubePoint->position() : transform().position();
      CubeSpawner* box = engine::Instantiate(cubeSpawnerPrefab.get(), at, engine::Quaternion::identity);
      box->isCertainLevel = isCertainLevel;
      box->certainLevelRatio = certainLevelRatio;
      box->isObstacleCubeSpawner = true;
      box->cubeType = cubeType;
      cubeSpawnerObj = box;
      firstScaleCubeSpawner = box->transform().localScale();
    }
    GeneralControl* control = GeneralControl::Instance();
    // With 10 damage per second and a startRatio of 1.5 the block starts at 120. Without a
    // GeneralControl it starts at 0, and OnHitObstacle then ignores it.
    startAt = (control ? control->damagePerSecond : 0.f) * kValuePerDamage * startRatio;
  }
  value = startAt;
  ShowValue();
  startValue = value;
  if (spiralTr) spiralFirstPos = spiralTr->position();
  breakPercent = 0.f;
  _shouldUpdateCubeSpawnerPosition = hasCube && !isFinalObs && cubePoint;
}

void Obstacle::Update() {
  if (!_shouldUpdateCubeSpawnerPosition || !cubeSpawnerObj || !cubePoint) return;
  cubeSpawnerObj->transform().SetPositionAndRotation(cubePoint->position(), cubePoint->rotation());
}

void Obstacle::ShowValue() {
  // The cast drops the fraction, so the label reads 0 exactly when a positive value is under the
  // breaking limit of 1.
  if (valueText) valueText->text = std::to_string(static_cast<int>(value));
}

void Obstacle::SetValue(float value1) {
  // finalValue is written too, so a final block whose Start runs after this call still begins with
  // the same number.
  startValue = value = finalValue = value1;
  breakPercent = 0.f;
  ShowValue();
}

void Obstacle::EnsureFinalCubeSpawnerInitialized() {
  // An existing box ends the call here, so Start and outside callers can both ask for it and only
  // one is made.
  if (!isFinalObs || !hasCube || cubeSpawnerObj || !cubeSpawnerPrefab) return;
  const engine::Vector3 p = transform().position();
  CubeSpawner* box = engine::Instantiate(cubeSpawnerPrefab.get(), p, engine::Quaternion::identity);
  const engine::Vector3 placed = box->transform().position();
  // Lifts the box by half its height above y = 1: a box 2 units high is placed at y = 2.
  box->transform().SetPosition({placed.x, 1.f + CubeSpawner::WorldHeight(box->gameObject()) * 0.5f, placed.z});
  box->isCertainLevel = isCertainLevel;
  box->certainLevelRatio = certainLevelRatio;
  box->isObstacleCubeSpawner = true;
  box->isFinalCubeSpawner = true;
  box->cubeType = cubeType;
  box->gameObject().SetActive(false);
  cubeSpawnerObj = box;
  firstScaleCubeSpawner = box->transform().localScale();
}

void Obstacle::OnHitObstacle(float damageAmount) {
  // The _isBreaking test keeps a late hit from starting a second break during the wait.
  if (value <= 0.f || _isBreaking) return;
  if (isFinalObs && cubeSpawnerObj && !cubeSpawnerObj->gameObject().activeSelf()) {
    cubeSpawnerObj->gameObject().SetActive(true);
  }
  value = std::max(value - damageAmount, 0.f);
  ShowValue();
  // From 200 down to 50 gives 0.75. A startValue of 0 or less counts as fully broken, which avoids
  // the division.
  breakPercent = startValue <= 0.f ? 1.f : 1.f - value / startValue;

  GeneralControl* control = GeneralControl::Instance();
  const Gun* gun = control ? control->runGun.get() : nullptr;
  const float t = HitAnimationTime(gun ? gun->fireRate : 0.f);
  if (spiralTr) {
    engine::Transform& spiral = *spiralTr;
    // The previous hit's tweens are stopped first. The new position is worked out from
    // spiralFirstPos, not from where the spiral is now, so interrupted moves add no drift.
    engine::Tweens::Kill(spiral);
    const engine::Vector3 last = spiralLastPoint ? spiralLastPoint->position() : spiralFirstPos;
    engine::Tweens::Move(spiral, spiralFirstPos + (last - spiralFirstPos) * breakPercent, t);
    const engine::Vector3 e = spiral.localEulerAngles();
    engine::Tweens::LocalRotate(spiral, {e.x, breakPercent * kSpiralTurn, e.z}, t);
  }
  if (value < 1.f) {
    _isBreaking = true;
    if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(false);
    StartCoroutine(IEBreakAfter(t));
  }
}

engine::Routine Obstacle::IEBreakAfter(float seconds) {
  co_await engine::Wait(seconds);
  OnBreakObstacle();
}

void Obstacle::OnBreakObstacle() {
  if (valueText) valueText->gameObject().SetActive(false);
  if (isFinalObs) {
    if (finalSection) finalSection->ReportBroken(finalIndex);
    if (finalMultipleObstacle) finalMultipleObstacle->TakenRewardAnim();
  } else if (cubeSpawnerObj && dropPoint) {
    // Following has to stop before the drop, or another Update would put the box back on
    // cubePoint.
    _shouldUpdateCubeSpawnerPosition = false;
    cubeSpawnerObj->DropFromObstacle(dropPoint->position(), firstScaleCubeSpawner);
  }
  engine::Destroy(&gameObject());
}

/*
 * Runs a figure with a number that bullets count down, and which may hold a cube box until it
 * dies. Start creates the box and works out the number, OnHitObstacle lowers it and plays a pulse,
 * and OnBreakObstacle drops the box and removes the figure after a delay. isDead makes the death
 * happen once, however many hits follow.
 */
#include "Scripts/Track/Man.h"

#include <algorithm>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Render/Animator.h"
#include "Engine/Render/SkinnedMeshRenderer.h"
#include "Engine/Render/TextMesh.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Sections/GeneralControl.h"

namespace {
constexpr float kValuePerDamage = 8.f;
constexpr float kPulseGrow = 0.12f;
constexpr float kPulseHalf = 0.1f;
}  // namespace

void Man::Start() {
  animator = gameObject().GetComponentInChildren<engine::Animator>(true);
  firstScaleBeforeHit = transform().localScale();
  if (hasCube && cubeSpawnerPrefab) {
    const engine::Vector3 at = cubePoint ? cubePoint->position() : transform().position();
    CubeSpawner* box = engine::Instantiate(cubeSpawnerPrefab.get(), at, engine::Quaternion::identity);
    box->isCertainLevel = isCertainLevel;
    box->certainLevelRatio = certainLevelRatio;
    box->isObstacleCubeSpawner = true;
    // Read before the box is parented and set to scale one, because the drop needs the box's own
    // size back.
    firstScaleCubeSpawner = box->transform().localScale();
    box->transform().SetParent(cubePoint ? cubePoint.get() : &transform());
    box->transform().SetLocalScale(engine::Vector3::one);
    cubeSpawnerObj = box;
    if (animator) animator->SetBool("HoldCube", true);
  }
  GeneralControl* control = GeneralControl::Instance();
  // At 20 damage per second and a startRatio of 0.5 the number is 20 * 8 * 0.5 = 80. This
  // overwrites any value set before Start.
  value = (control ? control->damagePerSecond : 0.f) * kValuePerDamage * startRatio;
  ShowValue();
  startValue = value;
  if (isTextClosed && valueText) valueText->gameObject().SetActive(false);
}

void Man::ShowValue() {
  if (valueText) valueText->text = std::to_string(static_cast<int>(value));
}

void Man::SetValue(float value1) {
  value = startValue = value1;
  ShowValue();
}

void Man::OnHitObstacle(float damageAmount) {
  if (isDead || value <= 0.f) return;
  value = std::max(value - damageAmount, 0.f);
  ShowValue();
  if (canHitAnim) StartCoroutine(IEHitAnim());
  // The text cuts off decimals, so a rest such as 0.8 already reads 0; breaking below 1 keeps the
  // figure from standing there with a 0.
  if (value < 1.f) OnBreakObstacle();
}

// Hits during a pulse start no new one. Growing from the scale stored in Start, not the current
// one, keeps repeated pulses from adding up.
engine::Routine Man::IEHitAnim() {
  canHitAnim = false;
  engine::Transform& t = transform();
  const engine::Vector3 rest = firstScaleBeforeHit;
  const engine::Vector3 grown = rest + engine::Vector3::one * kPulseGrow;
  engine::Tweens::ScaleX(t, grown.x, kPulseHalf).OnComplete([&t, rest] { engine::Tweens::ScaleX(t, rest.x, kPulseHalf); });
  engine::Tweens::ScaleY(t, grown.y, kPulseHalf).OnComplete([&t, rest] { engine::Tweens::ScaleY(t, rest.y, kPulseHalf); });
  engine::Tweens::ScaleZ(t, grown.z, kPulseHalf).OnComplete([&t, rest] { engine::Tweens::ScaleZ(t, rest.z, kPulseHalf); });
  co_await engine::Wait(2.f * kPulseHalf);
  canHitAnim = true;
}

void Man::OnBreakObstacle() {
  if (isDead) return;
  isDead = true;
  if (valueText) valueText->gameObject().SetActive(false);
  if (hasCube && cubeSpawnerObj) {
    const engine::Vector3 p = cubeSpawnerObj->transform().position();
    // The box's centre goes to 1 plus half its height, so a height of 2 puts it at y = 2.
    cubeSpawnerObj->DropFromObstacle({p.x, 1.f + firstScaleCubeSpawner.y / 2.f, p.z}, firstScaleCubeSpawner);
  }
  engine::Log::Info("OnKillMan");
  // The body remains until kRemoveDelay has passed, so its collider is switched off now.
  if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(false);
  if (auto* skin = gameObject().GetComponentInChildren<engine::SkinnedMeshRenderer>(true); skin && deadMat) {
    skin->SetSharedMaterial(deadMat);
  }
  if (animator) animator->SetBool("Die", true);
  engine::Destroy(&gameObject(), kRemoveDelay);
}

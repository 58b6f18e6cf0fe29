/*
 * Runs a chest that bullets wear down until it opens and gives its cubes to the player. Hits enter
 * through OnHitChest: the first accepted one creates the gifts, hidden, and the one that brings
 * value below 1 starts IEOpenChest. That routine holds the runner, shows the gifts, stacks them,
 * lets the run go on and destroys the chest. opening_ keeps this from happening twice, and
 * holdsRun_ tells OnDestroy whether the runner still has to be released.
 */
#include "Scripts/Track/Chest.h"

#include <algorithm>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/Log/Log.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Render/Animator.h"
#include "Engine/Render/TextMesh.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Flow/MainCamera.h"
#include "Scripts/Runner/RunObject.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Track/FinalSection.h"

namespace {

// The engine leaves animation playback to the front-end; the lid the animator sits on is
// swung open here so that the opening shows everywhere.
constexpr float kLidOpenAngle = 100.f;
constexpr float kLidSwingTime = 0.6f;

// Either sign is enough, the game's level end or the runner's own. With neither object present the
// run counts as still going.
bool RunIsOver(const RunObject* runner) {
  const GameManager* game = GameManager::Instance();
  return (game && game->levelEnd) || (runner && runner->runEnded());
}

}  // namespace

void Chest::Start() {
  ShowValue();
  collider = GetComponent<engine::BoxCollider>();
  mainCamera = MainCamera::Instance();
  // The runner set on GeneralControl takes precedence; the singleton is the fallback when there is
  // no control or it has no runner.
  if (GeneralControl* control = GeneralControl::Instance(); control && control->runObject) {
    runObject = control->runObject;
  } else {
    runObject = RunObject::Instance();
  }
  // A hit before this first frame has made the gifts already: they stay the chest's.
  if (!hasSpawnedGifts) allGifts.clear();
}

void Chest::OnDestroy() {
  // A chest taken away in mid-opening must not leave the runner held for good.
  if (holdsRun_ && runObject) runObject->ResumeRun();
  holdsRun_ = false;
}

void Chest::ShowValue() {
  // The cast drops the fraction, so 2.9 shows as 2. Anything below 1 shows as 0, which matches the
  // limit at which OnHitChest opens the chest.
  if (valueText) valueText->text = std::to_string(static_cast<int>(value));
}

void Chest::SetValue(float value1) {
  value = value1;
  ShowValue();
}

void Chest::OnHitChest(float damageAmount) {
  // Bullets still in flight when the run ended open nothing; a chest opens once, also when
  // a hit leaves it between 0 and 1.
  if (opening_ || value <= 0.f || RunIsOver(runObject.get())) return;
  // Never goes below zero: 5 hit for 8 becomes 0. A hit of 4.5 leaves 0.5, which is also below 1
  // and opens the chest.
  value = std::max(value - damageAmount, 0.f);
  ShowValue();
  if (canMakeHitEffect) Pulse();
  if (!hasSpawnedGifts) SpawnGifts();
  if (value < 1.f) {
    opening_ = true;
    // The chest stays in the scene during the opening, so its collider is switched off to let
    // later bullets pass.
    if (collider) collider->SetEnabled(false);
    StartCoroutine(IEOpenChest());
  }
}

// Swells the chest and lets it shrink back, one tween per axis. canMakeHitEffect stays false until
// both halves are over; otherwise a hit in between would take the swollen scale as the resting one
// and the chest would grow with each hit.
void Chest::Pulse() {
  if (!chestObj) return;
  canMakeHitEffect = false;
  engine::Transform& t = chestObj->transform();
  firstScaleBeforeHit = t.localScale();
  const engine::Vector3 first = firstScaleBeforeHit;
  const engine::Ref<engine::GameObject> obj = chestObj;
  using Axis = engine::Tween& (*)(engine::Transform&, float, float);
  const struct {
    Axis tween;
    float rest;
  } axes[] = {{&engine::Tweens::ScaleX, first.x}, {&engine::Tweens::ScaleY, first.y}, {&engine::Tweens::ScaleZ, first.z}};
  for (const auto& axis : axes) {
    // The callback holds the object and the resting scale by itself and does not use the Chest,
    // which may be gone when the first half ends.
    axis.tween(t, axis.rest + kPulseGrowth, kPulseHalfTime).OnComplete([obj, tween = axis.tween, rest = axis.rest] {
      if (obj) tween(obj->transform(), rest, kPulseHalfTime);
    });
  }
  StartCoroutine(IEUnlockHitEffect());
}

engine::Routine Chest::IEUnlockHitEffect() {
  co_await engine::Wait(2.f * kPulseHalfTime);
  canMakeHitEffect = true;
}

void Chest::SpawnGifts() {
  // Set before the check below, so without a GeneralControl the warning comes once and later hits
  // do not try again.
  hasSpawnedGifts = true;
  const GeneralControl* control = GeneralControl::Instance();
  if (control == nullptr) {
    engine::Log::Warning("[Chest] no GeneralControl: the chest holds no cubes");
    return;
  }
  const engine::Vector3 at = transform().position();
  // Each gift waits inactive at the chest with its collider off until IEOpenChest shows it. A
  // missing template is skipped.
  auto spawn = [&](const Cube* templ) {
    if (templ == nullptr) return;
    Cube* gift = engine::Instantiate(templ, at, engine::Quaternion::identity);
    gift->isGiftCube = true;
    if (engine::Collider* c = gift->cubeCollider()) c->SetEnabled(false);
    gift->gameObject().SetActive(false);
    allGifts.emplace_back(gift);
  };
  const int levels = static_cast<int>(control->cubePrefabList.size());
  for (const int level : giftNormalCubesLevel) {
    // Levels count from 1 and the list from 0: level 1 uses entry 0, and with 8 templates levels 0
    // and 9 are skipped with a warning.
    if (level < 1 || level > levels) {
      engine::Log::Warning("[Chest] no cube template of level " + std::to_string(level));
      continue;
    }
    spawn(control->cubePrefabList[level - 1].get());
  }
  for (int i = 0; i < giftRainbowCubeCount; ++i) spawn(control->rainbowCubePrefab.get());
  for (int i = 0; i < giftBombCubeCount; ++i) spawn(control->bombCubePrefab.get());
}

// Hands each gift to the stack under its type and then removes it from the scene, in that order
// because StackCube is given the gift itself. Without a GeneralControl the gifts are still
// removed.
void Chest::StackGifts() {
  GeneralControl* control = GeneralControl::Instance();
  for (const engine::Ref<Cube>& ref : allGifts) {
    Cube* gift = ref.get();
    if (gift == nullptr) continue;
    CubeSpawner::CubeType type = CubeSpawner::CubeType::NormalCube;
    if (gift->isRainbowCube) {
      type = CubeSpawner::CubeType::RainbowCube;
      engine::Log::Info("StackGiftRainbowCube");
    } else if (gift->isBombCube) {
      type = CubeSpawner::CubeType::BombCube;
      engine::Log::Info("StackGiftBombCube");
    } else {
      engine::Log::Info("StackGiftNormalCube");
    }
    if (control) control->StackCube(type, gift);
    gift->DestroyMe();
  }
}

engine::Routine Chest::IEOpenChest() {
  if (valueText) valueText->gameObject().SetActive(false);
  if (runObject) {
    runObject->PauseRun();
    // Set only along with the pause, so the chest resumes only a run it has stopped itself.
    holdsRun_ = true;
  }
  engine::Log::Info("OpenChest");
  if (mainCamera && cameraPoint) mainCamera->SetFollowObject(cameraPoint.get(), kCameraMoveTime);
  if (chestObj) {
    engine::Transform& t = chestObj->transform();
    engine::Tweens::Move(t, t.position() + t.forward() * kSlideDistance, kSlideTime);
  }
  co_await engine::Wait(kSlideTime);

  if (chestAnimator) {
    chestAnimator->SetEnabled(true);
    engine::Transform& lid = chestAnimator->transform();
    const engine::Vector3 e = lid.localEulerAngles();
    // Only the x angle changes; y and z keep the values the lid already has.
    engine::Tweens::LocalRotate(lid, {kLidOpenAngle, e.y, e.z}, kLidSwingTime);
  }
  co_await engine::Wait(kLidTime);

  // The count is fixed up front, so the row keeps its layout if a gift disappears. With a spacing
  // of 3, three gifts land at x = -3, 0 and 3, and two at -1.5 and 1.5.
  const int n = static_cast<int>(allGifts.size());
  for (int i = 0; i < n; ++i) {
    Cube* gift = allGifts[i].get();
    if (gift && chestObj) {
      gift->gameObject().SetActive(true);
      engine::Transform& t = gift->transform();
      const engine::Vector3 from = chestObj->transform().position();
      t.SetPosition(from);
      // Must be read before the scale is set to zero, or the gift would grow to nothing and its
      // landing height would lose its half-size part.
      const engine::Vector3 target = t.localScale() * kGiftGrowth;
      t.SetLocalScale(engine::Vector3::zero);
      engine::Tweens::Scale(t, target, kGiftGrowTime);
      // A row 3 units apart, centred on x = 0, in front of the chest.
      const engine::Vector3 land{kGiftSpacing * static_cast<float>(i) - 0.5f * kGiftSpacing * static_cast<float>(n - 1),
                                 target.y * 0.5f + 1.f, from.z - kGiftLandAhead};
      engine::Tweens::Jump(t, land, kGiftJumpPower, 1, kGiftJumpTime);
    }
    co_await engine::Wait(kBetweenGifts);
  }
  co_await engine::Wait(kAfterGifts);

  StackGifts();
  engine::Log::Info("OpenChestGifts");
  co_await engine::Wait(kAfterStack);

  // The camera returns to the point the run uses, and the runner is released only after the time
  // of that move.
  if (const GeneralControl* control = GeneralControl::Instance(); mainCamera && control && control->cameraPoint3) {
    mainCamera->SetFollowObject(control->cameraPoint3.get(), kCameraMoveTime);
  }
  co_await engine::Wait(kCameraMoveTime);

  if (holdsRun_ && runObject) runObject->ResumeRun();
  // Cleared so that OnDestroy, set off by the Destroy at the end, does not resume the run a second
  // time.
  holdsRun_ = false;
  if (!finalSection) finalSection = FinalSection::Instance();
  if (finalSection) {
    ++finalSection->openedChestCount;
    finalSection->hasReceivedPlatformChest = true;
    engine::Log::Info("F?nalOpenedChesctCount " + std::to_string(finalSection->openedChestCount));
  }
  engine::Log::Info("AfterChest");
  engine::Destroy(&gameObject());
}

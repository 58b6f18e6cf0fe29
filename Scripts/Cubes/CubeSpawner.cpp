/*
 * Runs one box from spawn to pickup. Start picks a cube level and derives the damage thresholds
 * from damagePerSecond, then a coroutine builds the cube, its upgrades, the star panel and, for a
 * closed box, the shell over several frames. Hits arrive in OnHitByBullet and add up in
 * currentTargetValue, which serves first the shell and then the stars, so it goes back to zero at
 * each change of use. Breaking the shell passes through a one-time latch, and StackCube hands over
 * the cube and retires the box.
 */
#include "Scripts/Cubes/CubeSpawner.h"

#include <algorithm>
#include <string>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/TextMesh.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/Text.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Flow/SoundManager.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Services/FirebaseRemoteConfig.h"
#include "Scripts/Track/CubeUpPanel.h"
#include "Scripts/Track/FinalMultipleObject.h"
#include "Scripts/Track/FinalSection.h"

namespace {

constexpr float kClosedLimitFactor = 8.f;
constexpr float kSoundLock = 0.05f;
constexpr float kPulseGrow = 0.25f;
constexpr float kPulseHalf = 0.1f;
constexpr float kTurnHalf = 0.15f;
constexpr float kOpenDelay = 0.1f;
constexpr float kDropTime = 0.5f;
constexpr float kChunkForce = 14.f;
constexpr float kChunkRadius = 2.5f;
constexpr float kChunkUpward = 1.f;
constexpr float kChunkDelay = 0.5f;
constexpr float kChunkShrink = 0.35f;
constexpr float kArrived = 0.00001f;

// Bounds are in damage per second: up to and including lowEnd the low formula holds, from midEnd
// on the high one. The divisors scale down the squared term that flattens the first two stretches.
struct TargetCurve {
  float lowEnd, lowDivisor, midEnd, midDivisor;
};
constexpr TargetCurve kDefaultCurve{25.f, 25.f, 500.f, 450.f};
constexpr TargetCurve kEasyCurve{20.f, 20.f, 350.f, 350.f};
constexpr TargetCurve kHardCurve{30.f, 30.f, 620.f, 620.f};
constexpr float kLowFactor[CubeSpawner::kMaxStars] = {4.f, 4.5f, 5.f, 5.5f};
constexpr float kMidFactor[CubeSpawner::kMaxStars] = {1.25f, 1.75f, 2.25f, 2.75f};
constexpr float kHighFactor[CubeSpawner::kMaxStars] = {0.25f, 0.75f, 1.25f, 1.75f};

// On the default curve, 10 damage per second puts the first star at 4 * 10 - 2.75 * 100 / 25 = 29.
// At 100 the middle formula gives 1.25 * 100 - 10000 / 450, about 102.8, and at 500 the linear one
// gives 125.
std::array<float, CubeSpawner::kMaxStars> TargetsOnCurve(float d, const TargetCurve& curve) {
  std::array<float, CubeSpawner::kMaxStars> out{};
  for (int i = 0; i < CubeSpawner::kMaxStars; ++i) {
    if (d <= curve.lowEnd) {
      out[i] = kLowFactor[i] * d - 2.75f * d * d / curve.lowDivisor;
    } else if (d < curve.midEnd) {
      out[i] = kMidFactor[i] * d - d * d / curve.midDivisor;
    } else {
      out[i] = kHighFactor[i] * d;
    }
  }
  return out;
}

// Switches only the renderer, so the object stays active and its scripts go on running. A null
// object or one without a mesh renderer is left alone.
void SetVisible(engine::GameObject* obj, bool visible) {
  if (obj == nullptr) return;
  if (auto* r = obj->GetComponent<engine::MeshRenderer>()) r->SetEnabled(visible);
}

}  // namespace

float CubeSpawner::WorldHeight(const engine::GameObject& obj) {
  if (auto* r = obj.GetComponent<engine::MeshRenderer>()) return r->bounds().size().y;
  return obj.transform().lossyScale().y;
}

// A stored 2 becomes 3 and a stored 7 becomes 4, each with a warning in the log; 3 and 4 pass
// silently.
int CubeSpawner::ClampedStarCapacity(int storedCount) {
  const int clamped = std::clamp(storedCount, 3, kMaxStars);
  if (clamped != storedCount) {
    engine::Log::Warning("CubeSpawner: starCapacityCount " + std::to_string(storedCount) + " clamped to " +
                         std::to_string(clamped));
  }
  return clamped;
}

// The hard flag wins when both flags are set.
std::array<float, CubeSpawner::kMaxStars> CubeSpawner::UpgradeTargetsFor(float damage, bool easy, bool hard) {
  if (hard) return TargetsOnCurve(damage, kHardCurve);
  if (easy) return TargetsOnCurve(damage, kEasyCurve);
  return TargetsOnCurve(damage, kDefaultCurve);
}

// Reads damagePerSecond, so that field has to be set first, as Start does.
void CubeSpawner::ComputeUpgradeTargetValues() {
  const bool easy = FirebaseRemoteConfig::Flag(&FirebaseRemoteConfig::isEasyUpgradeCubeVersion);
  const bool hard = FirebaseRemoteConfig::Flag(&FirebaseRemoteConfig::isHardUpgradeCubeVersion);
  if (easy) engine::Log::Info("EasyUpgradeCube");
  if (hard) engine::Log::Info("HardUpgradeCube");
  upgradeTargetValues = UpgradeTargetsFor(damagePerSecond, easy, hard);
}

namespace {
// Without a DataManager the capacity falls back to 3.
int StoredStarCapacity() {
  DataManager* data = DataManager::Instance();
  return CubeSpawner::ClampedStarCapacity(data ? data->starCapacityCount : 3);
}
}  // namespace

void CubeSpawner::Start() {
  collider = GetComponent<engine::Collider>();
  SetVisible(&gameObject(), false);
  willSpawnUpgradedCubes.clear();
  // The hit pulse returns to this scale, so it is stored before any pulse can change it.
  closedBoxFirsScale = transform().localScale();

  GeneralControl* control = GeneralControl::Instance();
  spawnedCubeLevel = control ? control->GetRandomCubeLevel(isCertainLevel, certainLevelRatio) : 1;
  damagePerSecond = control ? control->damagePerSecond : 0.f;
  if (!isFinalCubeSpawner) upgradeCapacityCount = StoredStarCapacity();
  ComputeUpgradeTargetValues();
  // Known from the first frame, so a hit before the shell is drawn cannot break a shell of 0.
  closedLimitValue = damagePerSecond * kClosedLimitFactor;
  // At 10 damage per second the full strength is 10 * 8 = 80, and a closingStartRatio of 0.5
  // leaves a shell that breaks at 40.
  closedValue = closedLimitValue * closingStartRatio;

  // A box held by an obstacle can be neither collected nor touched until DropFromObstacle turns
  // both back on.
  if (isObstacleCubeSpawner && !isFinalCubeSpawner) {
    canStack = false;
    if (collider) collider->SetEnabled(false);
  }
  const engine::Vector3 p = transform().position();
  // Both ends keep the starting height and depth, so a moving box slides along x only, between 4
  // and -4.
  movePoint1 = {kMoveX, p.y, p.z};
  movePoint2 = {-kMoveX, p.y, p.z};
  moveTargetPoint = movePoint1;
  StartCoroutine(IEDeferredStart());
}

// Levels count from 1 and the list from 0, so level 1 is entry 0. Levels outside the list give
// null, which callers take as no such cube.
Cube* CubeSpawner::CubeTemplateOfLevel(int level) const {
  GeneralControl* control = GeneralControl::Instance();
  if (control == nullptr || level < 1 || level > static_cast<int>(control->cubePrefabList.size())) return nullptr;
  return control->cubePrefabList[level - 1].get();
}

engine::GameObject* CubeSpawner::CreateShell(const engine::GameObject* templ) {
  if (templ == nullptr) return nullptr;
  engine::GameObject* shell = engine::Instantiate(templ, transform().position(), engine::Quaternion::identity);
  // The parent comes first because the local position and scale set next are relative to it.
  // Without a closedBoxPoint the shell hangs on the box itself.
  shell->transform().SetParent(closedBoxPoint ? closedBoxPoint.get() : &transform());
  shell->transform().SetLocalPosition(engine::Vector3::zero);
  shell->transform().SetLocalScale(engine::Vector3::one);
  return shell;
}

// Spreads the costly instantiations over frames. Hits can land between the steps, which is why
// later steps look at the box's state again.
engine::Routine CubeSpawner::IEDeferredStart() {
  SpawnCube(spawnedCubeLevel, false, 0);
  co_await engine::NextFrame();
  if (isFinalCubeSpawner) {
    UpdateCubeUpObj(true);
    co_await engine::NextFrame();
  } else {
    // Prepares the next levels in order: a level 5 cube with capacity 3 gets 6, 7 and 8 at indices
    // 0, 1 and 2, the same indices upgradeValueIndex steps through. Levels past the last template
    // add no entry.
    for (int i = 0; i < upgradeCapacityCount; ++i) {
      if (const Cube* templ = CubeTemplateOfLevel(spawnedCubeLevel + i + 1)) {
        Cube* copy = engine::Instantiate(templ, transform().position(), engine::Quaternion::identity);
        willSpawnUpgradeCube = copy;
        willSpawnUpgradedCubes.emplace_back(copy);
        copy->gameObject().SetActive(false);
        copy->transform().SetParent(&transform());
      }
      // Pauses after every second copy; with a capacity of 3 that is once, after the second.
      if ((i + 1) % InstantiatesPerFrame == 0) co_await engine::NextFrame();
    }
    UpdateCubeUpObj(true);
    co_await engine::NextFrame();
  }
  if (!isClosedCube) co_return;

  if (isFinalCubeSpawner) {
    closedBoxIns = CreateShell(closedBoxFinalPrefab.get());
    co_await engine::NextFrame();
    co_return;
  }
  closedBoxIns = CreateShell(closedBoxPrefab.get());
  co_await engine::NextFrame();
  GameManager* game = GameManager::Instance();
  // A shell already breaking gets no bar, since the break routine may have done its cleanup before
  // this bar existed.
  if (game && game->closedBoxBarPrefab && !breakStarted_) {
    engine::Transform* canvas = game->canvasWorld ? &game->canvasWorld->transform() : nullptr;
    closedBoxBarObj = engine::Instantiate(game->closedBoxBarPrefab.get(), canvas);
    closedBoxBar = closedBoxBarObj->GetComponentInChildren<engine::Slider>(true);
    closedBoxBarObj->transform().SetPosition(transform().position() + engine::Vector3{0.f, kDisplayHeight, 0.f});
    closedBoxBarObj->SetActive(false);
  }
  // isClosedCube is tested again because the box may have opened during the waits above, and its
  // cube must then stay visible.
  if (currentCube && isClosedCube) currentCube->gameObject().SetActive(false);
  co_await engine::NextFrame();
}

// Makes a cube the box's current one, taking a prepared copy when its level fits and a fresh
// instance otherwise. A level of zero or less marks the box as empty. The previous cube is not
// removed here; UpgradeCube does that.
void CubeSpawner::SpawnCube(int levelSpawn, bool hasReadyCube, int readyCubeIndex) {
  if (levelSpawn <= 0) {
    hasCube = false;
    return;
  }
  GeneralControl* control = GeneralControl::Instance();
  const Cube* templ = nullptr;
  Cube* ready = nullptr;
  // Bomb and rainbow cubes have one template each, so the level matters only for normal cubes.
  switch (cubeType) {
    case CubeType::BombCube:
      templ = control ? control->bombCubePrefab.get() : nullptr;
      break;
    case CubeType::RainbowCube:
      templ = control ? control->rainbowCubePrefab.get() : nullptr;
      break;
    case CubeType::NormalCube:
      if (hasReadyCube && readyCubeIndex >= 0 && readyCubeIndex < static_cast<int>(willSpawnUpgradedCubes.size())) {
        ready = willSpawnUpgradedCubes[readyCubeIndex].get();
        // A prepared cube of another level (its copy went, or the box was given another cube).
        if (ready && ready->level != levelSpawn) ready = nullptr;
      }
      if (ready == nullptr) templ = CubeTemplateOfLevel(levelSpawn);
      break;
  }
  Cube* cube = ready;
  if (cube == nullptr) {
    if (templ == nullptr) {
      // Past the top level (or a scene without the templates): the box keeps what it has.
      engine::Log::Warning("CubeSpawner: no cube template for level " + std::to_string(levelSpawn));
      // currentCube stays untouched here, which is how UpgradeCube notices that nothing was
      // spawned.
      return;
    }
    cube = engine::Instantiate(templ, transform().position(), engine::Quaternion::identity);
  }
  currentCube = cube;
  hasCube = true;
  cube->isRunCube = true;
  engine::Transform& ct = cube->transform();
  ct.SetParent(&transform());
  cube->gameObject().SetActive(true);

  if (isFinalCubeSpawner) {
    // The scale is set before the height is measured, since the drawn bounds grow with it.
    ct.SetLocalScale(engine::Vector3::one * kFinalCubeScale);
    ct.SetParent(nullptr);
    engine::Vector3 p = ct.position();
    // For a mesh centred on its pivot this rests the underside at height 1: a cube 1.6 high gets
    // its centre at 1.8.
    p.y = 1.f + WorldHeight(cube->gameObject()) * 0.5f;
    ct.SetPosition(p);
    ct.SetParent(&transform());
    cube->gameObject().tag = "cubeSpawner";
    cube->gameObject().layer = gameObject().layer;
    if (engine::Collider* c = cube->cubeCollider()) {
      c->SetEnabled(true);
      c->SetIsTrigger(true);
    }
    return;
  }
  ct.SetLocalScale(engine::Vector3::one);
  SetVisible(&cube->gameObject(), true);
  // Stays off while the obstacle holds the box; DropFromObstacle enables the collider of the cube
  // held at that moment.
  if (isObstacleCubeSpawner) {
    if (engine::Collider* c = cube->cubeCollider()) c->SetEnabled(false);
  }
}

// An open track box charges its stars and a closed box loses strength. In the remaining cases, an
// open final box or a shell already breaking, the hit only makes a sound.
void CubeSpawner::OnHitByBullet(float hitAmount) {
  if (!isClosedCube && !isFinalCubeSpawner) {
    if (currentCube && cubeType == CubeType::NormalCube) {
      currentTargetValue += hitAmount;
      if (upgradeValueIndex < upgradeCapacityCount) {
        // Drawn before the threshold check, while the index still points at the star being filled;
        // UpgradeCube resets the value and moves the index on.
        UpdateCubeUpObj(false);
        if (cubeUpPanelObj) cubeUpPanelObj->SetActive(true);
        if (upgradeValueIndex < kMaxStars && currentTargetValue >= upgradeTargetValues[upgradeValueIndex]) UpgradeCube();
      }
    }
    // After an upgrade this is already the new cube, so the hit effect plays on the one now shown.
    if (currentCube) currentCube->OnHitByBullet();
  } else if (isClosedCube && canHitClosedBox) {
    currentTargetValue += hitAmount;
    const float strength = isFinalCubeSpawner ? finalValue : closedValue;
    if (currentTargetValue >= strength) {
      StartBreaking();
    } else if (isFinalCubeSpawner) {
      // The remainder is cut to a whole number: 100 less 30.5 shows 69.
      if (finalValueText) finalValueText->text = std::to_string(static_cast<int>(finalValue - currentTargetValue));
    } else if (closedBoxBar) {
      closedBoxBarObj->SetActive(true);
      // The bar shows what is left: 10 damage on a strength of 40 sets it to 0.75. The break test
      // above has already taken the case where the strength is used up.
      closedBoxBar->SetValue(1.f - currentTargetValue / closedValue);
    }
    if (canMakeClosedBoxHitEffect) StartCoroutine(IEClosedBoxHitEffect());
  }
  if (canMakeSoundEffect) {
    SoundManager* sound = SoundManager::Instance();
    engine::AudioSource* audio = nullptr;
    // isClosedCube stays true until the opening delay ends, so the breaking shot still sounds like
    // wood.
    if (sound) audio = isClosedCube ? sound->woodHitAudio.get() : sound->cubeHitAudio.get();
    if (audio) {
      audio->SetPitch(engine::Random::Shared().Range(0.8f, 1.2f));
      audio->Play();
    }
    StartCoroutine(IEUnlockSound());
  }
}

// Needs a current cube, which OnHitByBullet has checked. The old cube is destroyed only once a
// different one has taken its place, so a failed spawn leaves the box as it was.
void CubeSpawner::UpgradeCube() {
  Cube* old = currentCube.get();
  SpawnCube(old->level + 1, true, upgradeValueIndex);
  Cube* upgraded = currentCube.get();
  if (upgraded == old) return;  // the top level: nothing to upgrade to
  old->DestroyMe();
  engine::Transform& t = upgraded->transform();
  // The full turn is made in two halves because 0 and 360 degrees are the same orientation; the
  // second half starts when the first completes.
  engine::Tweens::Rotate(t, {0.f, 180.f, 0.f}, kTurnHalf).OnComplete([&t] {
    engine::Tweens::Rotate(t, {0.f, 360.f, 0.f}, kTurnHalf);
  });
  // Surplus damage is dropped: 35 against a threshold of 29 still starts the next star at zero.
  currentTargetValue = 0.f;
  ++upgradeValueIndex;
  if (SoundManager* sound = SoundManager::Instance(); sound && sound->cubeUpgradeAudio) sound->cubeUpgradeAudio->Play();
  engine::Log::Info("upgradeCube");
}

// Holds hit sounds at least 0.05 seconds apart, so rapid fire does not start one for each bullet.
engine::Routine CubeSpawner::IEUnlockSound() {
  canMakeSoundEffect = false;
  co_await engine::Wait(kSoundLock);
  canMakeSoundEffect = true;
}

// Grows each axis by 0.25 and back. The target is the stored rest scale, not the current one, so
// repeated pulses cannot add up; the flag blocks a new pulse for the 0.2 seconds both halves take.
engine::Routine CubeSpawner::IEClosedBoxHitEffect() {
  canMakeClosedBoxHitEffect = false;
  engine::Transform& t = transform();
  const engine::Vector3 rest = closedBoxFirsScale;
  const engine::Vector3 grown = rest + engine::Vector3::one * kPulseGrow;
  engine::Tweens::ScaleX(t, grown.x, kPulseHalf).OnComplete([&t, rest] { engine::Tweens::ScaleX(t, rest.x, kPulseHalf); });
  engine::Tweens::ScaleY(t, grown.y, kPulseHalf).OnComplete([&t, rest] { engine::Tweens::ScaleY(t, rest.y, kPulseHalf); });
  engine::Tweens::ScaleZ(t, grown.z, kPulseHalf).OnComplete([&t, rest] { engine::Tweens::ScaleZ(t, rest.z, kPulseHalf); });
  co_await engine::Wait(2.f * kPulseHalf);
  canMakeClosedBoxHitEffect = true;
}

// The latch is never released, so further hits cannot start a second break routine.
void CubeSpawner::StartBreaking() {
  if (breakStarted_) return;
  breakStarted_ = true;
  StartCoroutine(IEBreakClosedBox());
}

engine::Routine CubeSpawner::IEBreakClosedBox() {
  if (isFinalCubeSpawner) {
    if (finalSection) finalSection->ReportBroken(finalIndex);
    if (finalMultipleObstacle) finalMultipleObstacle->TakenRewardAnim();
  }
  // Closes the damage branch at once, while isClosedCube keeps the star branch shut until the
  // delay is over.
  canHitClosedBox = false;
  if (closedBoxBarObj) closedBoxBarObj->SetActive(false);
  if (finalValueText) finalValueText->gameObject().SetActive(false);
  BreakClosedBox();
  // Damage spent on the shell must not count towards the first star.
  currentTargetValue = 0.f;
  // The cube stays hidden for the 0.1 seconds in which the shell bursts, then appears as the box
  // opens.
  if (currentCube) currentCube->gameObject().SetActive(false);
  co_await engine::Wait(kOpenDelay);
  isClosedCube = false;
  if (currentCube) currentCube->gameObject().SetActive(true);
  currentTargetValue = 0.f;
  if (closedBoxBarObj) engine::Destroy(closedBoxBarObj.get());
}

// Swaps the whole shell for its fractured version and blasts the pieces away from the box's
// centre. Without a fractured template the shell just disappears.
void CubeSpawner::BreakClosedBox() {
  if (closedBoxIns) engine::Destroy(closedBoxIns.get());
  closedBoxFracturedIns =
      CreateShell(isFinalCubeSpawner ? closedBoxFracturedFinalPrefab.get() : closedBoxFracturedPrefab.get());
  if (!closedBoxFracturedIns) return;
  const engine::Vector3 centre = transform().position();
  for (engine::Transform* chunk : closedBoxFracturedIns->transform().children()) {
    if (auto* body = chunk->gameObject().GetComponent<engine::Rigidbody>()) {
      // A kinematic body ignores forces, so this has to come before the explosion.
      body->SetIsKinematic(false);
      body->AddExplosionForce(kChunkForce, centre, kChunkRadius, kChunkUpward, engine::ForceMode::Impulse);
    }
    engine::GameObject* chunkObj = &chunk->gameObject();
    // Each chunk flies for 0.5 seconds, shrinks for 0.35 and is destroyed at 0.85, shortly before
    // the holder goes at 0.9.
    engine::Tweens::Scale(*chunk, 0.f, kChunkShrink).SetDelay(kChunkDelay).OnComplete([chunkObj] {
      engine::Destroy(chunkObj);
    });
  }
  // The emptied holder goes with its last chunk.
  engine::Destroy(closedBoxFracturedIns.get(), kChunkDelay + kChunkShrink + 0.05f);
}

void CubeSpawner::StackCube() {
  if (!canStack) return;
  canStack = false;  // two contacts in one step collect the cube once
  // An empty box gives nothing to GeneralControl but still vanishes below.
  if (hasCube && currentCube) {
    if (GeneralControl* control = GeneralControl::Instance()) control->StackCube(cubeType, currentCube.get());
  }
  hasCube = false;
  DestroyMe();
}

// The panel and the bar sit on the world canvas rather than under the box, so they are destroyed
// separately. The box itself is only deactivated.
void CubeSpawner::DestroyMe() {
  if (currentCube) currentCube->DestroyMe();
  if (cubeUpPanelObj) engine::Destroy(cubeUpPanelObj.get());
  if (closedBoxBarObj) engine::Destroy(closedBoxBarObj.get());
  gameObject().SetActive(false);
}

// Undoes what Start switched off for an obstacle box, then lets it fall to dropPoint while turning
// and detaches it from the obstacle.
void CubeSpawner::DropFromObstacle(engine::Vector3 dropPoint, engine::Vector3 scale) {
  if (collider) collider->SetEnabled(true);
  canStack = true;
  if (currentCube) {
    if (engine::Collider* c = currentCube->cubeCollider()) c->SetEnabled(true);
  }
  engine::Transform& t = transform();
  engine::Tweens::Move(t, dropPoint, kDropTime);
  engine::Tweens::Rotate(t, {0.f, 180.f, 0.f}, kDropTime);
  t.SetParent(nullptr);
  // Compared after detaching, when the local scale no longer depends on a parent.
  if (t.localScale() != scale) engine::Tweens::Scale(t, scale, kDropTime);
}

// With true it rebuilds the panel for the stored star capacity, replacing an earlier one; with
// false it only moves the panel and refreshes the current star.
void CubeSpawner::UpdateCubeUpObj(bool isFirstSpawnCubeUpObj) {
  if (isFirstSpawnCubeUpObj) {
    if (cubeUpPanelObj) engine::Destroy(cubeUpPanelObj.get());
    cubeUpPanelObj = nullptr;
    // Also sets the capacity of final boxes, for which Start skips it.
    upgradeCapacityCount = StoredStarCapacity();
    GameManager* game = GameManager::Instance();
    const engine::GameObject* templ = nullptr;
    if (game) templ = upgradeCapacityCount == kMaxStars ? game->cubeUp4StarObjPrefab.get() : game->cubeUp3StarObjPrefab.get();
    if (templ) {
      engine::Transform* canvas = game->canvasWorld ? &game->canvasWorld->transform() : nullptr;
      cubeUpPanelObj = engine::Instantiate(templ, canvas);
      cubeUpText = cubeUpPanelObj->GetComponentInChildren<engine::Text>(true);
      cubeUpPanelObj->SetActive(false);
    }
  }
  if (!cubeUpPanelObj) return;
  PlaceDisplays();
  if (upgradeValueIndex >= kMaxStars) return;
  auto* panel = cubeUpPanelObj->GetComponent<CubeUpPanel>();
  // A panel may hold fewer images than kMaxStars, so its own list size is checked as well.
  if (panel == nullptr || upgradeValueIndex >= static_cast<int>(panel->starFillImageList.size())) return;
  if (engine::Image* star = panel->starFillImageList[upgradeValueIndex].get()) {
    // The fill is the share of this star's threshold: 14.5 of 29 fills half.
    star->SetFillAmount(currentTargetValue / upgradeTargetValues[upgradeValueIndex]);
  }
}

void CubeSpawner::SetFinalValue(float value) {
  finalValue = value;
  if (finalValueText) finalValueText->text = std::to_string(static_cast<int>(value));
}

// The displays do not follow the box by themselves, so Update calls this after each move. The bar
// matters only while the box is closed.
void CubeSpawner::PlaceDisplays() {
  const engine::Vector3 above = transform().position() + engine::Vector3{0.f, kDisplayHeight, 0.f};
  if (cubeUpPanelObj) cubeUpPanelObj->transform().SetPosition(above);
  if (isClosedCube && closedBoxBarObj) closedBoxBarObj->transform().SetPosition(above);
}

// MoveTowards stops at its target instead of passing it, so the tiny kArrived distance is enough
// to detect an end. Crossing the 8 units at 3.8 per second takes about 2.1 seconds.
void CubeSpawner::Update() {
  if (!isMoving) return;
  engine::Transform& t = transform();
  const engine::Vector3 p =
      engine::Vector3::MoveTowards(t.position(), moveTargetPoint, kMoveSpeed * engine::Time::deltaTime());
  t.SetPosition(p);
  if (engine::Vector3::Distance(p, movePoint1) < kArrived) {
    moveTargetPoint = movePoint2;
  } else if (engine::Vector3::Distance(p, movePoint2) < kArrived) {
    moveTargetPoint = movePoint1;
  }
  PlaceDisplays();
}

/*
 * Drives one numbered cube from start-up through shooting, merging and dragging to its removal.
 * Start sets the physics state and, for a cube born of a merge, launches the jump, scale pulse,
 * sound and combo timers. Go shoots the cube forward and starts a bomb's countdown, while
 * collisions hand matching pairs to GeneralControl. For dragging, KeepForUpgrade must run before
 * DropCube, because it stores the point to which a refused drop returns. Timed effects are
 * coroutines that share members such as mergeComboIndex and canMakeHitEffect.
 */
#include "Scripts/Cubes/Cube.h"

#include <algorithm>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Collision.h"
#include "Engine/Physics/LayerMask.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Feedback.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/TextMesh.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Flow/SoundManager.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Services/FirebaseRemoteConfig.h"
#include "Scripts/UI/UIManager.h"
#include "Scripts/Upgrade/UpgradeField.h"
#include "Scripts/Utils/CubeNumberTable.h"

namespace {
engine::Random& Rng() { return engine::Random::Shared(); }

// A played effect copy goes once its particles have died (an effect without particles at once).
void DestroyAfterPlaying(engine::GameObject& effect) {
  const auto* particles = effect.GetComponent<engine::ParticleSystem>();
  engine::Destroy(&effect, particles ? particles->duration + particles->startLifetime : 0.f);
}
}  // namespace

Cube::Cube() : cubeTextList(CubeNumberTable::Build()) {}
Cube::Cube(const Cube& other) = default;
Cube::~Cube() = default;

engine::Rigidbody* Cube::body() const { return GetComponent<engine::Rigidbody>(); }
engine::Collider* Cube::cubeCollider() const { return GetComponent<engine::Collider>(); }

// Uses mat once Start has fetched it and the renderer's shared material before that; white is the
// answer when there is neither.
engine::Color Cube::color() const {
  if (mat) return mat->color();
  auto* renderer = GetComponent<engine::MeshRenderer>();
  auto shared = renderer ? renderer->sharedMaterial() : nullptr;
  return shared ? shared->color() : engine::Color::white;
}

void Cube::Start() {
  cubeTexts.clear();
  for (engine::TextMesh* label : gameObject().GetComponentsInChildren<engine::TextMesh>(true)) cubeTexts.emplace_back(label);
  cubeLayer = engine::LayerMask::GetMask({"Cube"});
  isBombVersion2 = true;

  if (engine::Rigidbody* rb = body()) {
    // Run and gift cubes begin kinematic and unable to merge; Go changes both.
    const bool still = isRunCube || isGiftCube;
    rb->SetIsKinematic(still);
    isMergeable = !still && mergeableOnStart;
  }
  if (!isRainbowCube && !isBombCube) ShowLabels();
  if (isNewMergedCube) {
    Jump();
    StartCoroutine(IEMergeAnimation());
    MergeSound();
    // The combo text takes an index of 3 or more. It reads the index again after 1.75 seconds,
    // ahead of the reset to zero at 4 seconds.
    if (mergeComboIndex > 2) StartCoroutine(IEComboMaker());
    StartCoroutine(IEResetMergeComboIndex());
  }
  if (auto* renderer = GetComponent<engine::MeshRenderer>()) mat = renderer->material();
}

void Cube::ShowLabels() {
  // Levels count from 1 and the table from 0, so level 1 shows entry 0. A level outside the table
  // leaves the labels unchanged.
  if (level < 1 || level > static_cast<int>(cubeTextList.size())) return;
  for (auto& label : cubeTexts) {
    if (label) label->text = cubeTextList[level - 1];
  }
}

// Throws the cube towards a nearby cube of the same level, or steeply upwards with a random drift
// when the overlap finds none.
void Cube::Jump() {
  engine::Rigidbody* rb = body();
  if (rb == nullptr) return;
  rb->SetConstraints(engine::RigidbodyConstraints::None);
  jumpTime = 1.3f;
  jumpFieldRadius = 4.75f;
  // A level started without the boot scene has no flag holder: every flag reads false.
  if (const FirebaseRemoteConfig* flags = FirebaseRemoteConfig::Instance()) {
    if (flags->isMoreCubeJumpField) {
      jumpFieldRadius = 6.25f;
      engine::Log::Info("MoreFieldJump");
    }
    // Tested last, so the smaller radius wins when both flags are set.
    if (flags->isLessCubeJumpField) jumpFieldRadius = 3.25f;
  }

  const engine::Vector3 c = transform().position();
  hasMergeableCubeNearby = false;
  mergeableCubeNearby = nullptr;
  const int n = engine::Physics::OverlapSphereNonAlloc(c, jumpFieldRadius, overlapSphereBuffer_);
  for (int i = 0; i < n; ++i) {
    engine::Collider* other = overlapSphereBuffer_[i];
    if (!other->CompareTag("cube") || &other->gameObject() == &gameObject()) continue;
    Cube* partner = other->GetComponent<Cube>();
    if (partner == nullptr || partner->level != level) continue;
    mergeableCubeNearby = partner;
    hasMergeableCubeNearby = true;
    // The first match ends the search, so the partner need not be the closest one.
    break;
  }

  engine::Vector3 v;
  if (hasMergeableCubeNearby) {
    const engine::Vector3 p = mergeableCubeNearby->transform().position();
    const float t = jumpTime;
    const float g = engine::Physics::gravity().y;
    // Solves p = c + v*t + g*t*t/2 for v, so the arc meets the partner's present position after
    // jumpTime. If g is -9.81 and the partner is 2.6 away along x at equal height, t = 1.3 gives
    // an x speed of 2 and a y speed of about 6.38.
    v = {(p.x - c.x) / t, (p.y - c.y - 0.5f * g * t * t) / t, (p.z - c.z) / t};
  } else {
    v = {Rng().Range(-2.f, 2.f), 20.f, Rng().Range(-2.f, 2.f)};
  }
  jumpSpeedX = v.x;
  jumpSpeedY = v.y;
  jumpSpeedZ = v.z;
  // An impulse adds v divided by the mass to the current velocity, so the computed arc is exact
  // for a body at rest with mass 1 and no drag.
  rb->AddForce(v, engine::ForceMode::Impulse);
  rb->AddTorque({Rng().Range(-1.f, 1.f), Rng().Range(-1.f, 1.f), Rng().Range(-1.f, 1.f)},
                engine::ForceMode::Impulse);
}

// Grows each axis by grow and brings it back, taking halfTime each way. The amount is added, not
// multiplied: a scale of 1 with grow 0.25 peaks at 1.25. The end values are captured by value
// because the second leg starts after this call has returned.
void Cube::PulseScale(engine::Vector3 from, float grow, float halfTime) {
  engine::Transform& tr = transform();
  engine::Tweens::ScaleX(tr, from.x + grow, halfTime).OnComplete([&tr, x = from.x, halfTime] {
    engine::Tweens::ScaleX(tr, x, halfTime);
  });
  engine::Tweens::ScaleY(tr, from.y + grow, halfTime).OnComplete([&tr, y = from.y, halfTime] {
    engine::Tweens::ScaleY(tr, y, halfTime);
  });
  engine::Tweens::ScaleZ(tr, from.z + grow, halfTime).OnComplete([&tr, z = from.z, halfTime] {
    engine::Tweens::ScaleZ(tr, z, halfTime);
  });
}

engine::Routine Cube::IEMergeAnimation() {
  co_await engine::Wait(0.1f);
  // Read after the wait, so a size set during the first 0.1 seconds is the one the pulse returns
  // to.
  firstScale = transform().localScale();
  PulseScale(firstScale, 1.f, 0.2f);
}

void Cube::MergeSound() {
  SoundManager* sound = SoundManager::Instance();
  if (sound == nullptr || sound->mergeClips.empty() || !mergeAudio) return;
  const int count = static_cast<int>(sound->mergeClips.size());
  // The clip stops at the last one while the pitch keeps climbing: with 5 clips, index 7 plays
  // clip 4 at pitch 1.8.
  mergeAudio->clip = sound->mergeClips[std::min(mergeComboIndex, count - 1)];
  mergeAudio->SetPitch(1.1f + 0.1f * static_cast<float>(mergeComboIndex));
  mergeAudio->Play();
}

engine::Routine Cube::IEComboMaker() {
  co_await engine::Wait(1.75f);
  if (UIManager* ui = UIManager::Instance()) {
    ui->CreateComboTextObj(transform().position() + engine::Vector3::forward * 1.5f + engine::Vector3::up,
                           mergeComboIndex);
  }
}

engine::Routine Cube::IEResetMergeComboIndex() {
  co_await engine::Wait(4.f);
  mergeComboIndex = 0;
}

// Start reads isNewMergedCube, so this must be called before it for the jump and merge effects to
// happen.
void Cube::OnNewMerged() {
  isMergeable = true;
  isNewMergedCube = true;
}

void Cube::Go() {
  if (engine::Rigidbody* rb = body()) {
    // Start may have left the body kinematic, so it is made dynamic before it receives a velocity.
    rb->SetIsKinematic(false);
    rb->SetVelocity({0.f, 0.f, kShotSpeed});
  }
  isMergeable = true;
  if (isBombCube && isBombVersion2) StartCoroutine(IEBombExplosion());
}

engine::Routine Cube::IEBombExplosion() {
  SoundManager* sound = SoundManager::Instance();
  engine::AudioSource* timer = sound ? sound->timerAudio.get() : nullptr;
  if (timer) {
    timer->SetPitch(1.f);
    timer->Play();
  }
  if (bombFeedback) bombFeedback->Play(bombFeedback->feedbackName);
  float timeLeft = 2.f;
  while (timeLeft > 0.f) {
    co_await engine::NextFrame();
    if (timer) timer->SetPitch(timer->pitch() + 0.1f * engine::Time::deltaTime());
    timeLeft -= engine::Time::deltaTime();
  }
  if (timer) timer->Stop();
  if (GeneralControl* control = GeneralControl::Instance()) control->ForgetCube(this);
  if (bombEffect) {
    // Unparented first, so the effect no longer hangs on the cube that is destroyed at the end.
    bombEffect->transform().SetParent(nullptr);
    bombEffect->Play();
    DestroyAfterPlaying(bombEffect->gameObject());
  }
  if (sound && sound->BombAudio) sound->BombAudio->Play();

  const engine::Vector3 bomb = transform().position();
  const int n = engine::Physics::OverlapSphereNonAlloc(bomb + engine::Vector3{0.f, -1.5f, 0.f}, kBombRadius,
                                                       overlapSphereBuffer_);
  for (int i = 0; i < n; ++i) {
    engine::Collider* other = overlapSphereBuffer_[i];
    engine::Rigidbody* rb = other->attachedRigidbody();
    if (!other->CompareTag("cube") || rb == nullptr || &other->gameObject() == &gameObject()) continue;
    const engine::Vector3 d = other->transform().position() - bomb;
    const float dist = d.magnitude();
    // The guard avoids dividing by zero when another cube sits exactly at the bomb's position;
    // such a cube gets no sideways push along x.
    const float x = dist <= 0.00001f ? 0.f : d.x / dist * 8.f;
    // The upward part is 32 at the bomb's position and falls evenly to 22 at kBombRadius. A cube
    // that the sphere touches but whose centre lies farther out gets less than 22. Along z the
    // push is random and mostly forward.
    rb->AddForce({x, (1.f - dist / kBombRadius) * 10.f + 22.f, Rng().Range(-2.f, 8.f)}, engine::ForceMode::Impulse);
  }
  engine::Destroy(&gameObject());
}

// Merging needs both cubes mergeable and neither a bomb. A rainbow cube takes on the other's
// level, so touching a level 4 cube asks for a merge at 4, while plain cubes need equal levels. A
// plain cube that meets a rainbow does nothing here and leaves the merge to the rainbow's own
// call.
void Cube::OnCollisionEnter(const engine::Collision& collision) {
  if (collision.gameObject == nullptr || !collision.gameObject->CompareTag("cube")) return;
  Cube* other = collision.gameObject->GetComponent<Cube>();
  if (other == nullptr || !isMergeable || !other->isMergeable || isBombCube) return;
  GeneralControl* control = GeneralControl::Instance();
  if (control == nullptr) return;
  if (isRainbowCube) {
    if (!other->isBombCube) control->Merge(this, other, other->level);
  } else if (!other->isRainbowCube && !other->isBombCube && other->level == level) {
    control->Merge(this, other, level);
  }
}

// As a kinematic trigger, the carried cube neither falls nor pushes the others aside; DropCube
// undoes both settings.
void Cube::KeepForUpgrade() {
  firstKeepPoint = transform().position();
  if (engine::Collider* col = cubeCollider()) col->SetIsTrigger(true);
  if (engine::Rigidbody* rb = body()) rb->SetIsKinematic(true);
}

void Cube::MoveForUpgrade(engine::Vector3 point) {
  transform().SetPosition({point.x, kCarryHeight, point.z});
  transform().SetRotation(engine::Quaternion::identity);
}

// Collider and body become solid again before the place is examined, so this holds for refused
// drops too. Those return early, and dropPlaceType keeps the last accepted place.
void Cube::DropCube(DropPlaceType place, UpgradeField* field, engine::Vector3 point) {
  if (engine::Collider* col = cubeCollider()) col->SetIsTrigger(false);
  if (engine::Rigidbody* rb = body()) rb->SetIsKinematic(false);
  switch (place) {
    case DropPlaceType::UpgradeField:
      // A field whose currentCube is set refuses the drop, even if that cube is this one, and the
      // cube glides back.
      if (field == nullptr || field->currentCube) {
        ReturnFirstKeepPoint();
        return;
      }
      // The former field is released before usedUpgradeField is overwritten with the new one.
      if (usedUpgradeField && usedUpgradeField.get() != field) usedUpgradeField->RemoveCubeFromField();
      field->PutCubeinField(this);
      if (mat) mat->SetColor(engine::Material::kOutlineColor, engine::Color(1.f, 1.f, 1.f, 1.f));
      usedUpgradeField = field;
      break;
    case DropPlaceType::MergeField: {
      const engine::Vector3 p = transform().position();
      // The height is kept, so the cube drops from where it was carried now that its body is
      // dynamic.
      transform().SetPosition({point.x, p.y, point.z});
      if (usedUpgradeField) {
        usedUpgradeField->RemoveCubeFromField();
        if (mat) mat->SetColor(engine::Material::kOutlineColor, engine::Color(0.f, 0.f, 0.f, 1.f));
        usedUpgradeField = nullptr;
      }
      break;
    }
    case DropPlaceType::Ground:
      ReturnFirstKeepPoint();
      return;
  }
  dropPlaceType = place;
}

void Cube::ReturnFirstKeepPoint() { engine::Tweens::Move(transform(), firstKeepPoint, 0.3f); }

void Cube::OnHitByBullet() {
  if (!canMakeHitEffect) return;
  StartCoroutine(IEHitEffect());
}

engine::Routine Cube::IEHitEffect() {
  // Blocks further hits until the pulse is over, as its two legs of 0.1 seconds fill the 0.2
  // second wait. A hit in between would store the enlarged scale as the one to return to, and
  // repeated hits would make the cube grow.
  canMakeHitEffect = false;
  firstScaleBeforeHit = transform().localScale();
  PulseScale(firstScaleBeforeHit, 0.25f, 0.1f);
  co_await engine::Wait(0.2f);
  canMakeHitEffect = true;
}

// Leaves a copy of the stack effect, tinted with this cube's colour, at its position. The cube is
// deactivated and not destroyed, which happens even when there is no game manager or effect.
void Cube::DestroyMe() {
  GameManager* game = GameManager::Instance();
  if (game && game->stackEffect) {
    engine::GameObject* effect = engine::Instantiate(game->stackEffect.get());
    effect->transform().SetPosition(transform().position());
    effect->transform().SetRotation(engine::Quaternion::identity);
    const engine::Color c = color();
    if (effect->transform().childCount() > 0) {
      if (auto* r = effect->transform().GetChild(0)->gameObject().GetComponent<engine::Renderer>()) {
        r->material()->SetColor(engine::Material::kColor, c);
      }
    }
    if (auto* particles = effect->GetComponent<engine::ParticleSystem>()) particles->startColor = c;
    DestroyAfterPlaying(*effect);
  }
  gameObject().SetActive(false);
}

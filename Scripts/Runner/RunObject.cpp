/*
 * Drives the player's carrier along the track and decides what each contact does to the run. Move
 * stores the step for the frame and Update applies it, while OnContact sends trigger contacts on
 * to gates, push-backs, speed rays or the end of the run. Gates change the guns in the shared
 * list, either their properties or their number, and the guns are replaced by fresh copies when
 * the number changes. The run ends once, guarded by runEnded_, and pauses are counted so that
 * overlapping ones do not resume it early.
 */
#include "Scripts/Runner/RunObject.h"

#include <algorithm>
#include <span>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/Text.h"
#include "Engine/UI/UITweens.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Flow/MainCamera.h"
#include "Scripts/Gates/Gate.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Track/FinalSection.h"
#include "Scripts/Track/HighScoreSign.h"
#include "Scripts/Track/Obstacle.h"
#include "Scripts/Track/SpeedChangerRay.h"
#include "Engine/Log/LogFormat.h"

namespace {

bool IsSpeedRay(const engine::Collider& c) {
  return c.CompareTag(SpeedChangerRay::kGreenRayTag) || c.CompareTag(SpeedChangerRay::kRedRayTag);
}

void FollowWithCamera(engine::Transform* point, float seconds) {
  if (MainCamera* camera = MainCamera::Instance(); camera && point) camera->SetFollowObject(point, seconds);
}

}  // namespace

void RunObject::Awake() {
  Claim();
  if (!collider) collider = GetComponent<engine::BoxCollider>();
  overlapCapsuleBuffer.fill(nullptr);
  hittedObjects.clear();
}

void RunObject::Start() { canMove = true; }

void RunObject::OnDestroy() { Release(); }

// Takes a displacement for this frame, not a velocity, because Update adds it to the position
// without scaling by time.
void RunObject::Move(engine::Vector3 moveVector1) {
  if (isMovingBack) {
    // A push-back replaces the forward step and ignores the speed factor, but sideways steering
    // still works.
    moveVector1.z = moveBackSpeed * engine::Time::deltaTime();
  } else {
    moveVector1.z *= speedFactor;
  }
  moveVector = moveVector1;
}

void RunObject::Update() {
  if (canMove) {
    engine::Transform& tr = transform();
    engine::Vector3 p = tr.position() + moveVector;
    // limitPoint1 must be the one with the larger x: std::clamp needs its lower bound first and
    // has undefined behaviour when the bounds are swapped.
    if (limitPoint1 && limitPoint2) p.x = std::clamp(p.x, limitPoint2->position().x, limitPoint1->position().x);
    tr.SetPosition(p);
  }
  if (inSpeedRay) {
    // Half the frames are enough for a strip several units long.
    if (overlapThrottleFrame++ % 2 == 0) ProbeSpeedRays();
  } else {
    // The factor falls back to normal on the first update after the ray flag is cleared.
    speedFactor = 1.f;
  }
}

void RunObject::ProbeSpeedRays() {
  const engine::Vector3 top = transform().position();
  // The capsule reaches 1.5 units down from the carrier with a radius of 1. Only the first `found`
  // entries of the buffer belong to this probe; later ones may be left from earlier probes.
  const int found = engine::Physics::OverlapCapsuleNonAlloc(top, top + engine::Vector3::down * 1.5f, 1.f,
                                                            std::span<engine::Collider*>(overlapCapsuleBuffer));
  for (int i = 0; i < found; ++i) {
    const engine::Collider* c = overlapCapsuleBuffer[i];
    if (c == nullptr) continue;
    // The factor keeps its last value when a probe finds no ray. If both colours overlap, the one
    // later in the buffer wins.
    if (c->CompareTag(SpeedChangerRay::kGreenRayTag)) speedFactor = kGreenRaySpeedFactor;
    if (c->CompareTag(SpeedChangerRay::kRedRayTag)) speedFactor = kRedRaySpeedFactor;
  }
}

void RunObject::OnTriggerEnter(engine::Collider& other) { OnContact(other); }

void RunObject::OnTriggerExit(engine::Collider& other) {
  // Leaving either ray clears the flag, even while still inside another one.
  if (IsSpeedRay(other)) inSpeedRay = false;
}

void RunObject::OnContact(engine::Collider& other) {
  // Each rule looks at the collider on its own: one collider may match several.
  if (other.CompareTag("finishLine")) {
    if (GeneralControl* control = GeneralControl::Instance()) FollowWithCamera(control->cameraPoint4.get(), 0.75f);
    if (FinalSection* final = FinalSection::Instance()) final->SetFinalObtaclesValues();
  }
  if (CubeSpawner* box = other.GetComponentInParent<CubeSpawner>()) {
    // An open box takes the contact as a stacked cube. A closed one is an obstacle, except in the
    // final section, where it ends the run.
    if (!box->isClosedCube) {
      box->StackCube();
    } else if (box->isFinalCubeSpawner) {
      EndRunAtClosedFinalBox(other);
    } else {
      OnHitObstacle(box->gameObject());
    }
  }
  if (other.CompareTag("gate")) {
    if (Gate* gate = other.GetComponentInParent<Gate>()) PassGate(*gate, other);
  }
  if (other.CompareTag("obstacle")) {
    const Obstacle* obstacle = other.GetComponentInParent<Obstacle>();
    if (obstacle && obstacle->isFinalObs) {
      EndRun(false);
    } else {
      // The obstacle's own object is preferred to the collider's, so several colliders of one
      // obstacle count as a single hit.
      OnHitObstacle(obstacle ? obstacle->gameObject() : other.gameObject());
    }
  }
  // A chest not opened by shooting ends the run (an opened one has switched its collider off).
  if (other.CompareTag("chest")) EndRun(false);
  if (other.CompareTag("man")) OnHitObstacle(other.gameObject());
  if (IsSpeedRay(other)) inSpeedRay = true;
  if (other.CompareTag("finalBestReward")) EndRun(true);
}

void RunObject::PassGate(Gate& gate, engine::Collider& gateCollider) {
  triggeredGate = &gate;
  // A walled gate acts as an obstacle: it gives no bonus and stays in place.
  if (gate.hasWall) {
    OnHitObstacle(gate.gameObject());
    return;
  }
  // The gate is applied while it still exists, and before the log below, since a gun-count gate
  // replaces the gun that runGun refers to.
  ApplyGate(gate);
  gateCollider.SetEnabled(false);
  engine::Destroy(&gate.gameObject());
  if (const GeneralControl* control = GeneralControl::Instance(); control && control->runGun) {
    const Gun& gun = *control->runGun;
    engine::Log::Info("Damage " + engine::LogFormat::Float(gun.damage));
    engine::Log::Info("FireRange " + engine::LogFormat::Float(gun.fireRange));
    engine::Log::Info("FireRate " + engine::LogFormat::Float(gun.fireRate));
  }
}

void RunObject::ApplyGate(Gate& gate) {
  using Type = Gate::GateType;
  auto shootType = [](Type type) {
    switch (type) {
      case Type::DoubleShoot: return Gun::ShootType::doubleShoot;
      case Type::TripleShoot: return Gun::ShootType::tripleShoot;
      default: return Gun::ShootType::pentaShoot;
    }
  };
  switch (gate.gateType) {
    case Type::FireRate:
    case Type::Damage:
    case Type::FireRange: {
      // The value gates are numbered as the gun's properties.
      const auto property = static_cast<Gun::PropertyType>(static_cast<int>(gate.gateType));
      for (auto& gun : guns) {
        if (!gun) continue;
        const float current = property == Gun::PropertyType::fireRate ? gun->fireRate
                              : property == Gun::PropertyType::damage ? gun->damage
                                                                      : gun->fireRange;
        // Evaluated for each gun: it also closes the other gates of the row.
        gun->SetGunPropertySeperatly(property, current * (1.f + gate.GetGateValue()));
      }
      break;
    }
    case Type::GunPlus:
      // The count includes empty entries of the list. Passing false makes the new guns fire at
      // once.
      SetGunCount(static_cast<int>(guns.size()) + 1, false);
      break;
    case Type::DoubleShoot:
    case Type::TripleShoot:
    case Type::PentaShoot:
      for (auto& gun : guns) {
        // Since patterns only widen, a triple gate leaves a gun that already fires five bullets
        // unchanged.
        if (gun) gun->SetShootType(shootType(gate.gateType));
      }
      break;
  }
}

void RunObject::OnHitObstacle(engine::GameObject& obstacle) {
  const bool seen = std::any_of(hittedObjects.begin(), hittedObjects.end(),
                                [&obstacle](const engine::Ref<engine::GameObject>& o) { return o.get() == &obstacle; });
  // An object costs the player one push-back at most, however often it is touched, because it
  // stays in the list.
  if (seen) return;
  hittedObjects.emplace_back(&obstacle);
  StartCoroutine(IEMoveBack());
}

engine::Routine RunObject::IEMoveBack() {
  PlacePenaltyText();
  for (auto& gun : guns) {
    // The loss of fire rate outlasts the push-back: it is not given back after the wait, though
    // the clamp stops it at the minimum rate.
    if (gun) gun->SetGunPropertySeperatly(Gun::PropertyType::fireRate, gun->fireRate * kPushBackFireRateFactor);
  }
  isMovingBack = true;
  co_await engine::Wait(kMoveBackSeconds);
  isMovingBack = false;
}

void RunObject::PlacePenaltyText() {
  GameManager* game = GameManager::Instance();
  if (game == nullptr) return;
  CanvasManager* canvas = CanvasManager::Instance();
  engine::Transform* parent = canvas ? &canvas->transform() : nullptr;
  engine::GameObject* text = game->GetPunishmentTextFromPool(parent);
  // Without a pool a copy of the template is made; no pool takes it back.
  if (text == nullptr && game->hitObstaclePunishmentTextObjPrefab) {
    text = engine::Instantiate(game->hitObstaclePunishmentTextObjPrefab.get(), parent);
    text->SetActive(true);
  }
  if (text == nullptr) return;
  engine::Transform& t = text->transform();
  if (engine::Camera* camera = engine::Camera::main()) {
    // The text belongs to the canvas, so the point one unit above the carrier is converted to
    // screen coordinates. This must come before the rise below, which starts from the current y.
    t.SetPosition(camera->WorldToScreenPoint(transform().position() + engine::Vector3::up));
  }
  engine::Text* label = text->GetComponent<engine::Text>();
  // A pooled text was faded to zero on its last use and has to be made opaque again.
  if (label) label->SetAlpha(1.f);
  engine::Ref<engine::GameObject> textRef = text;
  engine::Tweens::MoveY(t, t.position().y + 75.f, 0.8f).OnComplete([textRef] {
    // The manager is looked up again and the text checked, since either may be gone by the time
    // the rise ends.
    if (GameManager* owner = GameManager::Instance(); owner && textRef) owner->ReturnPunishmentTextToPool(textRef.get());
  });
  // The fade waits 0.3 s and lasts 0.5 s, so it ends together with the 0.8 s rise.
  if (label) engine::UITweens::Fade(*label, 0.f, 0.5f).SetDelay(0.3f);
}

void RunObject::EndRun(bool isFinalBestReward) {
  // The first ending wins. Touching a chest and then the best reward still runs one end sequence.
  if (runEnded_) return;
  runEnded_ = true;
  StartCoroutine(IEGameEnd(isFinalBestReward));
}

// Ends the run within this call, without the waits of IEGameEnd. It shares the runEnded_ guard, so
// the two endings cannot both happen.
void RunObject::EndRunAtClosedFinalBox(engine::Collider& boxCollider) {
  if (runEnded_) return;
  runEnded_ = true;
  if (FinalSection* final = FinalSection::Instance()) final->GetFinalReward();
  boxCollider.SetEnabled(false);
  if (GameManager* game = GameManager::Instance()) game->GameEnd(true);
  canMove = false;
  GunsFireEnabled(false);
}

engine::Routine RunObject::IEGameEnd(bool isFinalBestReward) {
  canMove = false;
  GunsFireEnabled(false);
  FinalSection* final = FinalSection::Instance();
  if (isFinalBestReward) {
    if (final) final->GetFinalBestReward();
  } else {
    const engine::GameObject* row = final ? final->GetLastBrokenFinalMultipleObstacle() : nullptr;
    if (cameraPoint6 && row) {
      engine::Vector3 p = cameraPoint6->localPosition();
      // The camera point is set 13 units before the row along z: a row at 60 puts it at 47. Both
      // values are local positions.
      p.z = row->transform().localPosition().z - 13.f;
      cameraPoint6->SetLocalPosition(p);
    }
    FollowWithCamera(cameraPoint6.get(), 1.f);
    co_await engine::Wait(1.f);
    // Looked up again because the section may have gone during the wait.
    if ((final = FinalSection::Instance())) final->GetFinalReward();
    co_await engine::Wait(0.75f);
    FollowWithCamera(cameraPoint5.get(), 0.75f);
    co_await engine::Wait(0.75f);
  }
  if (HighScoreSign* sign = HighScoreSign::Instance()) {
    const FinalSection* section = FinalSection::Instance();
    const float finalZ = section ? section->transform().position().z : 0.f;
    // The score is the distance past the start of the final section: a carrier at 250 with the
    // section at 200 scores 50. Without a section its plain z is used.
    sign->SetHighScore(transform().position().z - finalZ);
  }
  co_await engine::Wait(0.2f);
  if (GameManager* game = GameManager::Instance()) game->GameEnd(true);
  co_await engine::NextFrame();
}

void RunObject::PauseRun() {
  // Each pause needs its own resume; after two pauses the first resume only lowers the count.
  ++pauseCount_;
  canMove = false;
  GunsFireEnabled(false);
}

void RunObject::ResumeRun() {
  if (pauseCount_ == 0) return;
  // The count is lowered even when the run has ended, but movement and firing then stay off.
  if (--pauseCount_ > 0 || runEnded_) return;
  if (const GameManager* game = GameManager::Instance(); game && game->levelEnd) return;
  canMove = true;
  GunsFireEnabled(true);
}

void RunObject::GunsFireEnabled(bool active) {
  for (auto& gun : guns) {
    if (gun) gun->FireEnabled(active);
  }
}
void RunObject::SetGunCount(int gunCount1, bool inStart) {
  engine::Log::Info("SetGunCountFunc");
  const int entries = static_cast<int>(guns.size());
  // An unchanged count returns early, so the guns are not rebuilt for nothing. The count compared
  // is that of list entries, empty ones included.
  if (gunCount1 <= 0 || gunCount1 == entries) return;
  auto first = std::find_if(guns.begin(), guns.end(), [](const engine::Ref<Gun>& g) { return bool(g); });
  if (first == guns.end()) {
    engine::Log::Warning("SetGunCount: no valid gun in list (count=" + std::to_string(entries) +
                         ", target=" + std::to_string(gunCount1) + ")");
    // With no usable gun to copy, every entry is empty, so this leaves an empty list.
    std::erase_if(guns, [](const engine::Ref<Gun>& g) { return !g; });
    return;
  }
  Gun* templ = first->get();
  if (!collider) collider = GetComponent<engine::BoxCollider>();
  engine::Log::Info("GunCount " + std::to_string(entries));
  engine::Log::Info("gunCount1 " + std::to_string(gunCount1));

  std::vector<Gun*> copies;
  // All copies are made before the old guns are destroyed, because the template is itself one of
  // those guns.
  for (int i = 0; i < gunCount1; ++i) {
    engine::GameObject* copy = engine::Instantiate(&templ->gameObject());
    Gun* gun = copy->GetComponent<Gun>();
    gun->SetShootType(templ->shootType);
    copies.push_back(gun);
  }
  for (auto& gun : guns) {
    if (gun) engine::Destroy(&gun->gameObject());
  }
  guns.clear();

  const engine::Vector3 centre = transform().position();
  const float n = static_cast<float>(gunCount1);
  for (int i = 0; i < gunCount1; ++i) {
    engine::Transform& t = copies[i]->transform();
    t.SetParent(&transform());
    // Rotation and scale are reset after parenting, as they are relative to the new parent.
    t.SetLocalRotation(engine::Quaternion::identity);
    t.SetLocalScale(engine::Vector3::one);
    // The row starts left of the carrier and grows to the right by kGunSpacing. With three guns
    // the first stands at -0.75 and with one gun at 0.
    t.SetPosition(centre + engine::Vector3{kGunSpacing * static_cast<float>(i) - 0.375f * (n - 1.f), 0.f, 0.f});
    // A copy does not inherit the template's firing routine, because RoutineSlot drops the handle,
    // so each gun is switched on here.
    copies[i]->FireEnabled(!inStart);
    guns.emplace_back(copies[i]);
  }
  if (collider) {
    engine::Vector3 size = collider->size();
    // The collider widens with the row so that the outer guns also touch gates and obstacles; its
    // height and depth are kept.
    size.x = kColliderWidthPerGun * n;
    collider->SetSize(size);
  }
  // The previous runGun was among the guns just destroyed, so the reference has to move to a new
  // one.
  if (GeneralControl* control = GeneralControl::Instance()) control->runGun = copies.front();
}

void RunObject::DoubleGun(bool inStart) {
  // Works once per carrier; later calls change nothing.
  if (hasDoubleGun) return;
  Gun* first = guns.empty() ? nullptr : guns.front().get();
  if (first == nullptr) {
    engine::Log::Warning("DoubleGun: no gun to double");
    return;
  }
  engine::Log::Info("CurrentGunShootType " + std::to_string(static_cast<int>(first->shootType)));
  for (int i = 0; i < 2; ++i) {
    Gun* copy = engine::Instantiate(&first->gameObject())->GetComponent<Gun>();
    copy->SetShootType(first->shootType);
    guns.emplace_back(copy);
  }
  // Only the front gun is replaced: one gun becomes two copies, while any others stay and move up
  // in the list. The pointer taken earlier still reaches the old gun for its destruction.
  guns.erase(guns.begin());
  engine::Destroy(&first->gameObject());
  for (std::size_t i = 0; i < guns.size(); ++i) {
    if (!guns[i]) continue;
    engine::Transform& t = guns[i]->transform();
    t.SetParent(&transform());
    const int slot = static_cast<int>(i);
    // Guns take the points in list order; a gun beyond the last point keeps the position it has.
    if (doublePointsTr && slot < doublePointsTr->childCount()) t.SetPosition(doublePointsTr->GetChild(slot)->position());
    t.SetLocalRotation(engine::Quaternion::identity);
    t.SetLocalScale(engine::Vector3::one);
    guns[i]->FireEnabled(!inStart);
  }
  hasDoubleGun = true;
}

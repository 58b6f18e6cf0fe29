/*
 * Keeps a gate's number and its optional wall, and turns hits into changes of both. Start derives
 * the strengths from GeneralControl's damagePerSecond; after that each hit goes through
 * UpdateValue, which feeds the wall while it stands and the number once it is gone, then refreshes
 * the look, the pulse and the sound. GetGateValue reports the result as a share of the limit and
 * also switches off the neighbouring gates. Two flags, reopened by coroutines, keep rapid hits
 * from restarting the pulse and sound every time.
 */
#include "Scripts/Gates/Gate.h"

#include <cmath>
#include <limits>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/TextMesh.h"
#include "Engine/UI/Slider.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Flow/SoundManager.h"
#include "Scripts/Sections/GeneralControl.h"

namespace {

void SetActive(const engine::Ref<engine::GameObject>& obj, bool active) {
  if (obj) obj->SetActive(active);
}

engine::Vector3 RandomTorque() {
  engine::Random& random = engine::Random::Shared();
  const float m = Gate::PieceMaxTorque;
  const float x = random.Range(-m, m);
  const float y = random.Range(-m, m);
  const float z = random.Range(-m, m);
  return {x, y, z};
}

}  // namespace

const char* Gate::TypeLabel(GateType type) {
  switch (type) {
    case GateType::FireRate: return "FIRE RATE";
    case GateType::Damage: return "DAMAGE";
    case GateType::FireRange: return "FIRE RANGE";
    case GateType::GunPlus: return "GUN";
    case GateType::DoubleShoot: return "DOUBLE";
    case GateType::TripleShoot: return "TRIPLE";
    case GateType::PentaShoot: return "PENTA";
  }
  // Reached only by a value outside the named types.
  return "";
}

// Drops the fraction towards zero: 12.7 gives "+12" and -3.9 gives "-3". The sign test uses the
// full value, so -0.5 reads "0" without a plus.
std::string Gate::ValueLabel(float value) {
  // Clamped before the conversion: a float beyond the integer range has no defined cast.
  constexpr float kMax = 2e9f;
  const long long shown = static_cast<long long>(std::trunc(engine::Mathf::Clamp(value, -kMax, kMax)));
  return (value >= 0.f ? "+" : "") + std::to_string(shown);
}

void Gate::Start() {
  if (gateTypeText) gateTypeText->text = TypeLabel(gateType);

  const GeneralControl* control = GeneralControl::Instance();
  if (control == nullptr) engine::Log::Warning("Gate: no GeneralControl in the scene, the gate has no strength");
  const float damagePerSecond = control ? control->damagePerSecond : 0.f;
  gateLimitValue = damagePerSecond * GateLimitPerDamagePerSecond;
  // The ratio sets the starting share of the limit; a negative one starts a value gate with its
  // negative look.
  value = gateLimitValue * startValueRatio;

  const engine::Vector3 p = transform().position();
  // The ends lie at fixed world x positions, not around the gate's own x; y and z are kept from
  // the start, so the gate slides only sideways.
  movePoint1 = {MoveHalfWidth, p.y, p.z};
  movePoint2 = {-MoveHalfWidth, p.y, p.z};
  moveTargetPoint = movePoint1;

  // Pulses always grow from the label's resting scale, whatever a pulse left behind.
  if (valueText) firstValueTextScale = valueText->transform().localScale();

  if (hasWall) {
    const float limit = damagePerSecond * WallLimitPerDamagePerSecond;
    // Damage needed to break the wall: a limit of 200 with a ratio of 0.5 takes 100.
    wallValue = limit * wallStartRatio;
    wallValueLimit = limit;
    SetActive(wallObj, true);
    const GameManager* game = GameManager::Instance();
    if (game && game->wallBarObjPrefab && game->canvasWorld) {
      wallBarObj = engine::Instantiate(game->wallBarObjPrefab.get(), &game->canvasWorld->transform());
      if (wallBarPoint) wallBarObj->transform().SetPosition(wallBarPoint->position());
      // Stays hidden until HitWall has counted some damage.
      wallBarObj->SetActive(false);
    } else {
      engine::Log::Warning("Gate: no wall bar template or world canvas, the wall shows no bar");
    }
  }

  // A zero hit leaves the number alone but sets the first look. With no damagePerSecond the wall
  // needs 0 damage, so this call already breaks it.
  UpdateValue(0.f);
}

void Gate::Update() {
  if (isMoving) {
    engine::Transform& t = transform();
    t.SetPosition(engine::Vector3::MoveTowards(t.position(), moveTargetPoint, MoveSpeed * engine::Time::deltaTime()));
    const engine::Vector3 p = t.position();
    // Being within ArriveDistance counts as arrival and turns the gate round; waiting for an exact
    // match would depend on float rounding.
    if (engine::Vector3::Distance(p, movePoint1) <= ArriveDistance) {
      moveTargetPoint = movePoint2;
    } else if (engine::Vector3::Distance(p, movePoint2) <= ArriveDistance) {
      moveTargetPoint = movePoint1;
    }
  }
  if (hasWall && wallBarObj && wallBarPoint) wallBarObj->transform().SetPosition(wallBarPoint->position());
}

// The bar hangs under the world canvas, not under this gate, so it would stay behind when the gate
// goes.
void Gate::OnDestroy() { engine::Destroy(wallBarObj.get()); }

void Gate::UpdateValue(float amountValue) {
  // A standing wall takes the hit instead of the number.
  if (IsValueGate(gateType) && !hasWall) value += amountValue;
  ShowLook();
  // Runs after the number was handled, so the hit that breaks the wall never spills into the
  // value; the next hit is the first to count.
  if (hasWall) HitWall(amountValue);
  if (canMakeHitEffect) PulseValueText();
  if (canSoundEffect) PlayHitSound();
}

void Gate::ShowLook() {
  const bool valueGate = IsValueGate(gateType);
  // Gates without a number always look positive; a value of exactly 0 does too.
  const bool positive = !valueGate || value >= 0.f;
  SetActive(gateObjPositive, positive);
  SetActive(gateObjNegative, !positive);
  SetActive(gunPlusIcon, gateType == GateType::GunPlus);
  SetActive(doubleShootIcon, gateType == GateType::DoubleShoot);
  SetActive(tripleShootIcon, gateType == GateType::TripleShoot);
  SetActive(pentaShootIcon, gateType == GateType::PentaShoot);
  if (!valueText) return;
  valueText->gameObject().SetActive(valueGate);
  if (valueGate) valueText->text = ValueLabel(value);
}

// Adds up the damage, drops bricks in list order as it grows and breaks the wall once wallValue is
// reached.
void Gate::HitWall(float amountValue) {
  hitAmountWall += amountValue;
  const float broken = hitAmountWall / wallValue;  // NaN or infinite for a wall of no strength
  const int n = static_cast<int>(fallBricks.size());
  for (int i = 0; i < n; ++i) {
    // Brick i falls at (i + 1) / n of the damage: with four bricks, half the damage drops the
    // first two. The negated test also stops on NaN, where a plain less-than would let every brick
    // fall.
    if (!(broken >= static_cast<float>(i + 1) / static_cast<float>(n))) break;
    if (fallBricks[i]) DropBrick(*fallBricks[i]);
  }
  if (hitAmountWall >= wallValue) {
    BreakWall();
    return;
  }
  // Here the damage is above 0 and below wallValue, so the bar shows what is left: 30 of 100 gives
  // 0.7.
  if (hitAmountWall > 0.f && wallBarObj) {
    wallBarObj->SetActive(true);
    if (engine::Slider* slider = WallBarSlider()) slider->SetValue(1.f - broken);
  }
}

void Gate::DropBrick(engine::GameObject& brick) {
  engine::Rigidbody* body = brick.GetComponent<engine::Rigidbody>();
  // Only bricks still held in the wall: one already falling is not pushed again.
  if (body == nullptr || !body->isKinematic()) return;
  // Must come before the force and torque, since a kinematic body does not react to them.
  body->SetIsKinematic(false);
  const float yaw = engine::Random::Shared().Range(-BrickMaxYawDegrees, BrickMaxYawDegrees);
  const engine::Vector3 direction = engine::Quaternion::Euler(BrickPitchDegrees, yaw, 0.f) * engine::Vector3::back;
  body->AddForce(direction * BrickImpulse, engine::ForceMode::Impulse);
  body->AddTorque(RandomTorque());
  engine::Destroy(&brick, PieceLifeSeconds);
}

void Gate::BreakWall() {
  // Cleared first, so later hits reach the number and Update stops moving the bar.
  hasWall = false;
  const engine::Transform& origin = valueText ? valueText->transform() : transform();
  // One unit along the label's forward axis, or the gate's own when there is no label, so the
  // blast pushes from that side.
  const engine::Vector3 centre = origin.position() + origin.forward();
  if (wallObj) {
    for (engine::Transform* child : wallObj->transform().children()) {
      engine::GameObject& piece = child->gameObject();
      if (engine::Rigidbody* body = piece.GetComponent<engine::Rigidbody>()) {
        body->SetIsKinematic(false);
        body->AddExplosionForce(BrickImpulse, centre, WallExplosionRadius, WallExplosionUpwards,
                                engine::ForceMode::Impulse);
        body->AddTorque(RandomTorque());
      }
      // Children without a rigidbody are not thrown but still disappear after the same delay.
      engine::Destroy(&piece, PieceLifeSeconds);
    }
  }
  engine::Destroy(wallBarObj.get());
}

void Gate::PulseValueText() {
  if (!valueText) return;
  // Closes the gate in UpdateValue until the coroutine reopens it; hits in between change the text
  // without a new pulse.
  canMakeHitEffect = false;
  StartCoroutine(IEUnlockHitEffect());
  engine::Transform& t = valueText->transform();
  const engine::Vector3 rest = firstValueTextScale;
  // A pulse cut short by the next one must not leave the label larger.
  engine::Tweens::Kill(t);
  // Growth is added to each axis, not multiplied, and the second half returns to the stored
  // resting scale rather than to whatever the label had when the pulse began.
  engine::Tweens::ScaleX(t, rest.x + PulseGrowth, PulseHalfSeconds).OnComplete([&t, rest] {
    engine::Tweens::ScaleX(t, rest.x, PulseHalfSeconds);
  });
  engine::Tweens::ScaleY(t, rest.y + PulseGrowth, PulseHalfSeconds).OnComplete([&t, rest] {
    engine::Tweens::ScaleY(t, rest.y, PulseHalfSeconds);
  });
  engine::Tweens::ScaleZ(t, rest.z + PulseGrowth, PulseHalfSeconds).OnComplete([&t, rest] {
    engine::Tweens::ScaleZ(t, rest.z, PulseHalfSeconds);
  });
}

void Gate::PlayHitSound() {
  SoundManager* sound = SoundManager::Instance();
  // Leaves before the lock is taken, so no unlock coroutine starts when there is nothing to play.
  if (sound == nullptr || !sound->gateHitAudio) return;
  canSoundEffect = false;
  StartCoroutine(IEUnlockSound());
  sound->gateHitAudio->SetPitch(engine::Random::Shared().Range(MinHitPitch, MaxHitPitch));
  sound->gateHitAudio->Play();
}

engine::Routine Gate::IEUnlockHitEffect() {
  co_await engine::Wait(HitEffectLockSeconds);
  canMakeHitEffect = true;
}

engine::Routine Gate::IEUnlockSound() {
  co_await engine::Wait(SoundLockSeconds);
  canSoundEffect = true;
}

engine::Slider* Gate::WallBarSlider() const {
  return wallBarObj ? wallBarObj->GetComponentInChildren<engine::Slider>(true) : nullptr;
}

// Gives the share of the limit reached, at most 1, and has a side effect: other gates in the same
// row lose their colliders. Call it when the gate is used, not just to read the value.
float Gate::GetGateValue() {
  const engine::Vector3 self = transform().position();
  const int found = engine::Physics::OverlapSphereNonAlloc(self + engine::Vector3::up * RowProbeHeight, RowProbeRadius,
                                                           overlapSphereBuffer, engine::Physics::AllLayers,
                                                           engine::QueryTriggerInteraction::Collide);
  // Only the first found entries belong to this query; the rest of the shared buffer may be left
  // from an earlier one.
  for (int i = 0; i < found; ++i) {
    engine::Collider* other = overlapSphereBuffer[i];
    if (other == nullptr || &other->gameObject() == &gameObject() || !other->CompareTag("gate")) continue;
    // The sphere can also reach gates in front or behind; comparing z keeps those of other rows
    // enabled.
    if (std::fabs(other->transform().position().z - self.z) <= RowDepth) other->SetEnabled(false);
  }
  // A gate without a strength (no damage per second) has no effect rather than the full one.
  if (!(gateLimitValue > 0.f)) return 0.f;
  if (value >= gateLimitValue) return 1.f;
  // There is no lower bound: with a limit of 120, a value of 30 gives 0.25 and -60 gives -0.5.
  return value / gateLimitValue;
}

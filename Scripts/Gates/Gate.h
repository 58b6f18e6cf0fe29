#pragma once
// A frame on the runner track that changes the runner's guns when driven through. Value gates
// (fire rate, damage, fire range) carry a number that bullets raise; the others add a gun or
// widen the spread. A gate may slide from side to side and may stand behind a brick wall that
// must be shot down before its number moves and before the runner can pass.
#include <array>
#include <string>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"

namespace engine {
class Collider;
class GameObject;
class Slider;
class TextMesh;
class Transform;
}  // namespace engine

class Gate : public engine::Behaviour {
 public:
  enum class GateType {
    FireRate = 0,
    Damage = 1,
    FireRange = 2,
    GunPlus = 3,
    DoubleShoot = 4,
    TripleShoot = 5,
    PentaShoot = 6,
  };

  static constexpr int OverlapSphereBufferSize = 32;
  // Limits as multiples of the run's damage per second.
  static constexpr float GateLimitPerDamagePerSecond = 10.f;
  static constexpr float WallLimitPerDamagePerSecond = 8.f;
  // Sliding between x = +MoveHalfWidth and x = -MoveHalfWidth.
  static constexpr float MoveHalfWidth = 3.f;
  static constexpr float MoveSpeed = 3.8f;
  static constexpr float ArriveDistance = 0.00001f;
  // The neighbours of a row: gate colliders around the point RowProbeHeight above the gate,
  // within RowProbeRadius, whose z lies within RowDepth of this gate's.
  static constexpr float RowProbeHeight = 1.f;
  static constexpr float RowProbeRadius = 5.f;
  static constexpr float RowDepth = 1.f;
  // The hit pulse of the value label and the locks of the pulse and the hit sound.
  static constexpr float PulseGrowth = 0.25f;
  static constexpr float PulseHalfSeconds = 0.1f;
  static constexpr float HitEffectLockSeconds = 0.2f;
  static constexpr float SoundLockSeconds = 0.05f;
  static constexpr float MinHitPitch = 0.8f;
  static constexpr float MaxHitPitch = 1.2f;
  // Bricks and wall pieces: how they are thrown and how long they stay.
  static constexpr float BrickImpulse = 15.f;
  static constexpr float BrickPitchDegrees = 45.f;
  static constexpr float BrickMaxYawDegrees = 25.f;
  static constexpr float PieceMaxTorque = 3.f;
  static constexpr float PieceLifeSeconds = 2.f;
  static constexpr float WallExplosionRadius = 4.f;
  static constexpr float WallExplosionUpwards = 1.f;

  GateType gateType = GateType::FireRate;
  engine::Ref<engine::TextMesh> gateTypeText;
  engine::Ref<engine::TextMesh> valueText;
  float startValueRatio = 0.f;
  engine::Ref<engine::GameObject> gateObjPositive;
  engine::Ref<engine::GameObject> gateObjNegative;
  engine::Ref<engine::GameObject> gunPlusIcon;
  engine::Ref<engine::GameObject> doubleShootIcon;
  engine::Ref<engine::GameObject> tripleShootIcon;
  engine::Ref<engine::GameObject> pentaShootIcon;
  bool isMoving = false;
  bool hasWall = false;
  float wallStartRatio = 0.f;
  engine::Ref<engine::GameObject> wallObj;
  std::vector<engine::Ref<engine::GameObject>> fallBricks;
  engine::Ref<engine::Transform> wallBarPoint;
  float value = 0.f;
  float gateLimitValue = 0.f;
  float wallValue = 0.f;
  float wallValueLimit = 0.f;
  bool canMakeHitEffect = true;
  bool canSoundEffect = true;
  engine::Vector3 firstValueTextScale = engine::Vector3::one;
  engine::Vector3 moveTargetPoint;
  engine::Vector3 movePoint1;
  engine::Vector3 movePoint2;
  float hitAmountWall = 0.f;
  engine::Ref<engine::GameObject> wallBarObj;
  // Filled by each row query; never reallocated.
  std::array<engine::Collider*, OverlapSphereBufferSize> overlapSphereBuffer{};

  Gate() = default;
  Gate(const Gate&) = default;
  ~Gate() override = default;

  static bool IsValueGate(GateType type) { return static_cast<int>(type) <= static_cast<int>(GateType::FireRange); }
  // "FIRE RATE", "DAMAGE", "FIRE RANGE", "GUN", "DOUBLE", "TRIPLE", "PENTA".
  static const char* TypeLabel(GateType type);
  // The number a value gate shows: truncated toward zero, "+" in front of 0 and above.
  static std::string ValueLabel(float value);

  // A hit of `amountValue` (a bullet's damage); 0 only refreshes the look.
  void UpdateValue(float amountValue);
  // The gate's strength as a fraction of its limit (at most 1, not bounded below). Switches
  // off the colliders of the other gates of its row, so only one of them can be taken.
  float GetGateValue();

  void Start() override;
  void Update() override;
  // The bar lives under the world canvas, not under the gate: it goes with the gate.
  void OnDestroy() override;

 private:
  void ShowLook();
  void HitWall(float amountValue);
  void DropBrick(engine::GameObject& brick);
  void BreakWall();
  void PulseValueText();
  void PlayHitSound();
  engine::Routine IEUnlockHitEffect();
  engine::Routine IEUnlockSound();
  engine::Slider* WallBarSlider() const;
};

#pragma once
// What a gun and a cannon share: the three clamped properties, the spread patterns that
// only widen, one firing routine at the fire rate, pooled bullets and the recoil. The two
// differ only in the constants given to this base and in what Gun adds on top.
#include <array>
#include <memory>
#include <span>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"
#include "Scripts/Runner/RoutineSlot.h"

namespace engine {
class Material;
}
class GenericObjectPool;

class GunBase : public engine::Behaviour {
 public:
  enum class PropertyType { fireRate = 0, damage = 1, fireRange = 2 };
  enum class ShootType { singleShoot = 0, doubleShoot = 1, tripleShoot = 2, pentaShoot = 3 };

  static constexpr float kMinFireRate = 0.7f, kMaxFireRate = 50.f;
  static constexpr float kMinDamage = 1.f, kMaxDamage = 50.f;
  static constexpr float kMinFireRange = 15.f, kMaxFireRange = 85.f;
  static constexpr int kMaxBulletsPerShot = 5;

  // The yaw of each bullet of a shot, in firing order (positive turns towards +x).
  static std::span<const float> SpreadAngles(ShootType type);
  static float ClampProperty(PropertyType propertyType, float value);

  engine::Ref<engine::Transform> firePoint;
  std::shared_ptr<engine::Material> bulletMat;
  float fireRate = kMinFireRate;
  float damage = kMinDamage;
  float fireRange = kMinFireRange;
  float bulletSpeed;
  bool canFire = false;
  ShootType shootType = ShootType::singleShoot;
  float fireRateTimer = 1.f / kMinFireRate;
  float gunShootAnimTime = 0.21f;
  std::array<engine::Ref<engine::GameObject>, kMaxBulletsPerShot> spawnedBullets;  // spawnedBullet1..5
  engine::Ref<GenericObjectPool> bulletPooler;
  bool canGunAnim = true;

  // true: fire at the rate until switched off. At most one firing routine runs: switching
  // on again while the last shot's interval runs goes on with that routine, so quick
  // off/on toggles never fire faster than the rate.
  void FireEnabled(bool active);
  void SetGunProperty(float fireRate1, float damage1, float fireRange1);
  void SetGunPropertySeperatly(PropertyType propertyType, float value);
  // Patterns only widen: single takes any, double takes triple or penta, triple takes penta.
  void SetShootType(ShootType shootType1);
  // One shot of the current pattern from the bullet pool.
  void Fire();
  bool isFiring() const { return IsRunning(fireRoutine_.handle); }

  void Start() override;
  void OnEnable() override;

 protected:
  struct Traits {
    float bulletSpeed;
    float recoilDistance;
    bool refetchPoolBeforeShot;
  };
  explicit GunBase(Traits traits) : bulletSpeed(traits.bulletSpeed), traits_(traits) {}
  GunBase(const GunBase&) = default;

 private:
  engine::Routine IEFire();
  void PlayRecoil();

  Traits traits_;
  RoutineSlot fireRoutine_;
  // Where the recoil returns to; a member so that the tween callbacks capture only `this`
  // and a shot allocates nothing.
  engine::Vector3 recoilRest_;
};

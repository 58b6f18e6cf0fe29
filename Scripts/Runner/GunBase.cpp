/*
 * Fires pooled bullets at a clamped rate for as long as canFire holds. FireEnabled starts the
 * IEFire routine, which calls Fire and then waits out the interval; Fire draws one bullet per
 * spread angle, launches it with the current damage and range, and plays the recoil. Properties
 * may change between shots because each shot reads them afresh. Start takes the speed from the
 * traits and looks up the shared pool.
 */
#include "Scripts/Runner/GunBase.h"

#include <algorithm>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Scripts/Runner/Bullet.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Utils/GenericObjectPool.h"

namespace {
constexpr float kSingle[] = {0.f};
constexpr float kDouble[] = {7.f, -7.f};
constexpr float kTriple[] = {11.f, 0.f, -11.f};
constexpr float kPenta[] = {12.f, 7.f, 0.f, -7.f, -12.f};

GenericObjectPool* SharedBulletPool() {
  GeneralControl* control = GeneralControl::Instance();
  return control ? control->objectPooler.get() : nullptr;
}
}  // namespace

std::span<const float> GunBase::SpreadAngles(ShootType type) {
  switch (type) {
    case ShootType::doubleShoot: return kDouble;
    case ShootType::tripleShoot: return kTriple;
    case ShootType::pentaShoot: return kPenta;
    case ShootType::singleShoot: break;
  }
  return kSingle;
}

// Every setter goes through here, so a damage of 60 is stored as 50. The lower bound on the fire
// rate also keeps the interval 1 / fireRate finite: 0.7 gives about 1.43 s, 50 gives 0.02 s.
float GunBase::ClampProperty(PropertyType propertyType, float value) {
  switch (propertyType) {
    case PropertyType::fireRate: return std::clamp(value, kMinFireRate, kMaxFireRate);
    case PropertyType::damage: return std::clamp(value, kMinDamage, kMaxDamage);
    case PropertyType::fireRange: return std::clamp(value, kMinFireRange, kMaxFireRange);
  }
  return value;
}

void GunBase::Start() {
  bulletSpeed = traits_.bulletSpeed;
  bulletPooler = SharedBulletPool();
}

void GunBase::OnEnable() {
  // A recoil cut short by deactivation must not keep the gun from recoiling again.
  canGunAnim = true;
}

void GunBase::SetGunProperty(float fireRate1, float damage1, float fireRange1) {
  fireRate = ClampProperty(PropertyType::fireRate, fireRate1);
  damage = ClampProperty(PropertyType::damage, damage1);
  fireRange = ClampProperty(PropertyType::fireRange, fireRange1);
  fireRateTimer = 1.f / fireRate;
}

void GunBase::SetGunPropertySeperatly(PropertyType propertyType, float value) {
  const float clamped = ClampProperty(propertyType, value);
  switch (propertyType) {
    // The timer is left alone here; IEFire derives it again from fireRate at the next shot.
    case PropertyType::fireRate: fireRate = clamped; break;
    case PropertyType::damage: damage = clamped; break;
    case PropertyType::fireRange: fireRange = clamped; break;
  }
}

void GunBase::SetShootType(ShootType shootType1) {
  // Relies on the enum values rising with the number of bullets, so a new pattern must be placed
  // in that order.
  if (static_cast<int>(shootType1) > static_cast<int>(shootType)) shootType = shootType1;
}

void GunBase::FireEnabled(bool active) {
  // Switching off only lowers the flag. The routine sees it after its current wait and then ends.
  canFire = active;
  if (active && !IsRunning(fireRoutine_.handle)) fireRoutine_.handle = StartCoroutine(IEFire());
}

engine::Routine GunBase::IEFire() {
  while (canFire) {
    Fire();
    fireRateTimer = 1.f / fireRate;
    // The rate at the time of this shot: a gate or push-back counts from the next one.
    co_await engine::Wait(fireRateTimer);
  }
}

void GunBase::Fire() {
  if (!bulletPooler && traits_.refetchPoolBeforeShot) bulletPooler = SharedBulletPool();
  const engine::Vector3 from = firePoint ? firePoint->position() : transform().position();
  const engine::Vector3 forward = transform().forward();
  const std::span<const float> angles = SpreadAngles(shootType);
  // Cleared first so that a shot cut short by the pool does not list bullets of the previous one.
  spawnedBullets.fill(nullptr);
  for (std::size_t i = 0; i < angles.size(); ++i) {
    // Bullets leave in table order, so a penta shot with three available fires 12, 7 and 0
    // degrees.
    engine::GameObject* go = bulletPooler ? bulletPooler->GetPooled(nullptr) : nullptr;
    // A pool that may not grow and has nothing idle leaves the rest of the shot unfired.
    if (go == nullptr) break;
    spawnedBullets[i] = go;
    go->SetActive(true);
    go->transform().SetPosition(from);
    const engine::Vector3 direction =
        angles[i] == 0.f ? forward
                         : (engine::Quaternion::AngleAxis(angles[i], engine::Vector3::up) * forward).normalized();
    if (Bullet* bullet = go->GetComponent<Bullet>()) {
      // BulletShooter draws its extra bullets from this pool when it catches the bullet.
      bullet->objectPooler = bulletPooler;
      bullet->Go(direction * bulletSpeed, damage, fireRange, bulletMat);
    }
  }
  const GeneralControl* control = GeneralControl::Instance();
  if (canGunAnim && control && control->sectionType == GeneralControl::SectionType::RunSection) PlayRecoil();
}

void GunBase::PlayRecoil() {
  canGunAnim = false;
  engine::Transform& t = transform();
  // The rest position is read only while no recoil runs; read mid-recoil, it would make the gun
  // creep backwards shot by shot.
  recoilRest_ = t.localPosition();
  // Back over a third of the time, home over the rest; the gun may recoil again once home.
  engine::Tweens::LocalMove(t, recoilRest_ + engine::Vector3::back * traits_.recoilDistance, gunShootAnimTime / 3.f)
      .OnComplete([this] {
        // With the default 0.21 s, the kick takes 0.07 s and the return 0.14 s.
        engine::Tweens::LocalMove(transform(), recoilRest_, gunShootAnimTime * 2.f / 3.f)
            .OnComplete([this] { canGunAnim = true; });
      });
}

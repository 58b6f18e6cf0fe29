#pragma once
// A gun model: its place in the gun list, its opening level, its three properties (clamped
// wherever they are set) and the addition packs that appear as the player nears the next gun.
#include <string>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"

class Gun : public engine::Behaviour {
 public:
  enum class PropertyType { fireRate = 0, damage = 1, fireRange = 2 };
  enum class ShootType { singleShoot = 0, doubleShoot = 1, tripleShoot = 2, pentaShoot = 3 };

  static constexpr float kMinFireRate = 0.7f, kMaxFireRate = 50.f;
  static constexpr float kMinDamage = 1.f, kMaxDamage = 50.f;
  static constexpr float kMinFireRange = 15.f, kMaxFireRange = 85.f;

  engine::Ref<engine::Transform> firePoint;
  int level = 1;
  float openingLevel = 0.f;
  float fireRateBoostValue = 0.f;
  float damageBoostValue = 0.f;
  float fireRangeBoostValue = 0.f;
  // The sprite the new-gun panel shows for this model.
  std::string gunIcon;
  std::vector<engine::Ref<engine::GameObject>> additionGunPackObjects;
  std::vector<engine::Ref<engine::GameObject>> removedGunObjects;
  float fireRate = kMinFireRate;
  float damage = kMinDamage;
  float fireRange = kMinFireRange;
  bool canFire = false;
  ShootType shootType = ShootType::singleShoot;
  float fireRateTimer = 1.f / kMinFireRate;
  std::vector<float> gunAdditionOpenIndexPoints;

  Gun() = default;
  Gun(const Gun&) = default;

  // The firing itself belongs to the runner section; here only the switch.
  void FireEnabled(bool active);
  void SetGunProperty(float fireRate1, float damage1, float fireRange1);
  void SetGunPropertySeperatly(PropertyType propertyType, float value);
  void SetShootType(ShootType shootType1);
  void CheckGunAdditionOpening(float progress);
  void SetActiveGunAddition(int index, bool active);

 private:
  void UpdateGunAdditionPoints();
  engine::Routine IEOpenAddition(int index);
};

#pragma once
// One of the three upgrade fields: the level of the cube lying on it sets one property of the
// player's gun.
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"

class Cube;

class UpgradeField : public engine::Behaviour {
 public:
  enum class UpgradeType { Damage = 0, FireRate = 1, FireRange = 2 };

  UpgradeType upgradeType = UpgradeType::Damage;
  engine::Ref<engine::Transform> cubePoint;
  engine::Ref<Cube> currentCube;

  UpgradeField() = default;
  UpgradeField(const UpgradeField&) = default;

  void PutCubeinField(Cube* cube);
  void RemoveCubeFromField();
  // 0 when the field is empty.
  int GetCurrentCubeLevel() const;
};

#pragma once
// A gun model: its place in the gun list, its opening level, its three properties (clamped
// wherever they are set), the addition packs that appear as the player nears the next gun,
// and, from GunBase, the firing of pooled bullets in one of four spread patterns.
#include <string>
#include <vector>

#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"
#include "Scripts/Runner/GunBase.h"
#include "Scripts/Runner/RoutineSlot.h"

class Gun : public GunBase {
 public:
  static constexpr float kBulletSpeed = 43.f;
  static constexpr float kRecoilDistance = 0.6f;

  int level = 1;
  float openingLevel = 0.f;
  float fireRateBoostValue = 0.f;
  float damageBoostValue = 0.f;
  float fireRangeBoostValue = 0.f;
  // The sprite the new-gun panel shows for this model.
  std::string gunIcon;
  std::vector<engine::Ref<engine::GameObject>> additionGunPackObjects;
  std::vector<engine::Ref<engine::GameObject>> removedGunObjects;
  std::vector<float> gunAdditionOpenIndexPoints;

  Gun() : GunBase({kBulletSpeed, kRecoilDistance, true}) {}
  Gun(const Gun&) = default;

  void CheckGunAdditionOpening(float progress);
  void SetActiveGunAddition(int index, bool active);
  // Rebuilds the thresholds (i / (n + 1) for n packs) and shows one marker per threshold
  // on the upgrade display's gun slider, between its "StartPoint" and "EndPoint".
  void UpdateGunAdditionUI();

  void Start() override;

 private:
  engine::Routine IEOpenAddition(int index);

  // The staggered opening of each pack, while it runs.
  std::vector<RoutineSlot> additionOpenings_;
};

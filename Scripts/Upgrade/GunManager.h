#pragma once
// Gun progression of the upgrade section: the three field levels give the gun's properties and
// pick its model; the displayed model is swapped with a shrink-and-grow and the models are
// pooled by level.
#include <deque>
#include <map>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"
#include "Scripts/Utils/SceneSingleton.h"

class Gun;
class UpgradeField;

class GunManager : public engine::Behaviour, public SceneSingleton<GunManager> {
 public:
  static constexpr float kGunSwapTime = 0.4f;
  inline static const engine::Vector3 PoolHidePosition{0.f, -50.f, 0.f};

  std::vector<engine::Ref<Gun>> gunPrefabs;
  engine::Ref<UpgradeField> damageUpgradeField;
  engine::Ref<UpgradeField> fireRateUpgradeField;
  engine::Ref<UpgradeField> fireRangeUpgradeField;
  engine::Ref<engine::Transform> gunPoint;
  engine::Ref<Gun> gun1;
  bool prewarmGunPool = true;
  int highestOpenedGunLevel = 1;
  engine::Ref<Gun> currentGun;
  engine::Ref<Gun> willSpawnGun;
  engine::Ref<Gun> nextGun;
  float fireRate = 0.f;
  float damage = 0.f;
  float fireRange = 0.f;
  float gunOpenSpeedFactor = 0.8f;
  float progressGunOpening = 0.f;
  int totalUpgradeLevelNumber = 0;

  GunManager() = default;
  GunManager(const GunManager&) = default;
  ~GunManager() override = default;

  void UpdateGunProperty();
  void SwitchGun();
  Gun* GetCurrentGun();
  Gun* GetGunFromPool(const Gun& templ);
  void ReturnToPool(Gun* gun);
  // How many upgrade fields hold a cube.
  int FilledFieldCount() const;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ApplyClampedProperties(Gun& gun) const;
  engine::Routine IECreateNewGun();
  engine::Routine IEOpenNewGunPanel(int newLevel);
  engine::Routine IEPrewarm();

  std::map<int, std::deque<engine::Ref<Gun>>> _gunPool;
  engine::RoutineHandle swapRoutine_;
};

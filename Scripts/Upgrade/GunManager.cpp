/*
 * Turns the cube levels on three upgrade fields into fire rate, damage and range, and picks the
 * gun model they open. An UpgradeField calls UpdateGunProperty after a cube is put on or taken
 * off; that stores the values, lets SwitchGun choose a template and the progress towards the next,
 * then hands the values to the gun on display. A change of model runs over several frames in
 * IECreateNewGun, which takes guns from _gunPool and puts them back. The code relies on a model's
 * level being its place in gunPrefabs counted from 1.
 */
#include "Scripts/Upgrade/GunManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/Render/Feedback.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/UI/UIManager.h"
#include "Scripts/Upgrade/UpgradeField.h"
#include "Engine/Log/LogFormat.h"

namespace {

int LevelOn(const engine::Ref<UpgradeField>& field) { return field ? field->GetCurrentCubeLevel() : 0; }

float Squared(int level) { return static_cast<float>(level) * static_cast<float>(level); }
int CubedTruncated(int level) {
  const float l = static_cast<float>(level);
  return static_cast<int>(l * l * l);
}
float Cubed(float v) { return v * v * v; }

const engine::Quaternion& GunRotation() {
  static const engine::Quaternion rotation = engine::Quaternion::Euler(0.f, 90.f, 90.f);
  return rotation;
}

}  // namespace

void GunManager::Awake() { Claim(); }

void GunManager::OnDestroy() { Release(); }

void GunManager::Start() {
  currentGun = gun1;
  if (DataManager* data = DataManager::Instance()) {
    highestOpenedGunLevel = data->highestOpenedGunLevel;
    if (highestOpenedGunLevel < 1) {
      engine::Log::Warning("GunManager: saved highestOpenedGunLevel " + std::to_string(highestOpenedGunLevel) +
                           " is below 1, using 1");
      highestOpenedGunLevel = 1;
    }
  }
  if (prewarmGunPool) StartCoroutine(IEPrewarm());
}

// Makes and puts away a copy of one list entry per frame, so the cost of instantiating the models
// is not paid in a single frame.
engine::Routine GunManager::IEPrewarm() {
  for (std::size_t i = 0; i < gunPrefabs.size(); ++i) {
    if (gunPrefabs[i]) ReturnToPool(GetGunFromPool(*gunPrefabs[i]));
    co_await engine::NextFrame();
  }
}

int GunManager::FilledFieldCount() const {
  int filled = 0;
  for (const auto* field : {&damageUpgradeField, &fireRateUpgradeField, &fireRangeUpgradeField}) {
    filled += LevelOn(*field) > 0 ? 1 : 0;
  }
  return filled;
}

// The order is rate, damage, range. All three are floats, so a swapped pair would still compile.
void GunManager::ApplyClampedProperties(Gun& gun) const { gun.SetGunProperty(fireRate, damage, fireRange); }

void GunManager::UpdateGunProperty() {
  const int lr = LevelOn(fireRateUpgradeField), ld = LevelOn(damageUpgradeField), lg = LevelOn(fireRangeUpgradeField);
  // The bonus grows with the square of the level: level 13 gives 169 * 30 / 676 = 7.5, so a rate
  // of 8.35, a damage of 8.5 and, with factor 50, a range of 32.5. An empty field leaves the base
  // value.
  fireRate = Squared(lr) * 30.f / 676.f + 0.85f;
  damage = Squared(ld) * 30.f / 676.f + 1.f;
  fireRange = Squared(lg) * 50.f / 676.f + 20.f;
  engine::Log::Info("FireRateStart " + engine::LogFormat::Float(fireRate));
  engine::Log::Info("DamageStart " + engine::LogFormat::Float(damage));
  engine::Log::Info("FireRangeStart " + engine::LogFormat::Float(fireRange));
  engine::Log::Info("fireRateCubeLevel " + std::to_string(lr));
  engine::Log::Info("damageCubeLevel " + std::to_string(ld));
  engine::Log::Info("fireRangeCubeLevel " + std::to_string(lg));
  SwitchGun();
  // During a swap this is still the outgoing gun; IECreateNewGun applies the values again to its
  // replacement.
  if (currentGun) ApplyClampedProperties(*currentGun);
  engine::Log::Info("UpdateGunProp");
}

void GunManager::SwitchGun() {
  if (gunPrefabs.empty()) return;
  const int lr = LevelOn(fireRateUpgradeField), ld = LevelOn(damageUpgradeField), lg = LevelOn(fireRangeUpgradeField);
  // Levels 4, 2 and 0 give 64 + 8 + 0 = 72, times 0.8 is 57.6, cut to 57.
  totalUpgradeLevelNumber = static_cast<int>(
      gunOpenSpeedFactor * static_cast<float>(CubedTruncated(lr) + CubedTruncated(ld) + CubedTruncated(lg)));

  willSpawnGun = nullptr;
  // There is no break: the last entry whose cubed openingLevel is reached wins, so the list should
  // run from the lowest opening level to the highest. A total of 57 opens a model with
  // openingLevel 3 (27) but not one with 4 (64).
  for (std::size_t i = 0; i < gunPrefabs.size(); ++i) {
    const Gun* templ = gunPrefabs[i].get();
    if (templ == nullptr || static_cast<float>(totalUpgradeLevelNumber) < Cubed(templ->openingLevel)) continue;
    willSpawnGun = gunPrefabs[i];
    nextGun = i + 1 < gunPrefabs.size() ? gunPrefabs[i + 1] : gunPrefabs.back();
  }
  if (!willSpawnGun) {
    // The first model is meant to open at 0; one that does not still gives the player a gun.
    engine::Log::Warning("GunManager: no gun model opens at total " + std::to_string(totalUpgradeLevelNumber) +
                         ", using the first");
    willSpawnGun = gunPrefabs.front();
    nextGun = gunPrefabs.size() > 1 ? gunPrefabs[1] : gunPrefabs.front();
  }

  const float base = Cubed(willSpawnGun->openingLevel);
  const bool lastModel = willSpawnGun->level == static_cast<int>(gunPrefabs.size());
  // Progress runs from this model's threshold to the next one's: with 27 and 64, a total of 57
  // gives 30 / 37, about 0.81. The last model has no successor, so its span ends at one and a half
  // times its own threshold.
  const float top = lastModel ? base * 1.5f : Cubed(nextGun->openingLevel);
  // Two models opening at the same total (or a last model opening at 0) leave no distance
  // to cover: the progress is complete rather than 0/0.
  progressGunOpening = top > base ? (static_cast<float>(totalUpgradeLevelNumber) - base) / (top - base) : 1.f;

  // Compared by level, not by reference, because currentGun is an object in the scene and
  // willSpawnGun a template.
  if (currentGun && willSpawnGun->level == currentGun->level) {
    currentGun->CheckGunAdditionOpening(progressGunOpening);
  } else {
    // Two swaps running at once would both replace currentGun, so the earlier one is stopped
    // first.
    if (IsRunning(swapRoutine_)) StopCoroutine(swapRoutine_);
    swapRoutine_ = StartCoroutine(IECreateNewGun());
  }
  if (UIManager* ui = UIManager::Instance()) ui->UpdateGunLevelUI(willSpawnGun->level, progressGunOpening);
  if (willSpawnGun->level > highestOpenedGunLevel) {
    StartCoroutine(IEOpenNewGunPanel(willSpawnGun->level));
    // Raised at once, so choosing this model again opens no second panel.
    highestOpenedGunLevel = willSpawnGun->level;
  }
}

engine::Routine GunManager::IECreateNewGun() {
  if (currentGun) {
    // A tween left from an interrupted swap would work against the shrink.
    engine::Tweens::Kill(currentGun->transform());
    engine::Tweens::Scale(currentGun->transform(), 0.1f, kGunSwapTime).SetEase(engine::Ease::InBack);
  }
  co_await engine::Wait(kGunSwapTime);

  if (currentGun) {
    // gun1 did not come from the pool, so it is destroyed; pooled copies go back for reuse.
    if (currentGun == gun1) {
      engine::Destroy(&currentGun->gameObject());
    } else {
      ReturnToPool(currentGun.get());
    }
  }
  if (!willSpawnGun) co_return;
  // The template is read after the shrink, so a choice that changed during the wait is the one
  // that appears.
  Gun* gun = GetGunFromPool(*willSpawnGun);
  currentGun = gun;
  ApplyClampedProperties(*gun);
  engine::Transform& tr = gun->transform();
  // Must be read before the scale is set to zero, as it is the size the gun grows back to.
  const engine::Vector3 scale = tr.localScale();
  tr.SetParent(&transform());
  tr.SetLocalScale(engine::Vector3::zero);
  engine::Tweens::Scale(tr, scale, kGunSwapTime).SetEase(engine::Ease::InBack);
  co_await engine::Wait(kGunSwapTime);

  // SwitchGun skips this call when it starts a swap, so it is made here with the latest progress.
  if (currentGun) currentGun->CheckGunAdditionOpening(progressGunOpening);
  engine::Log::Info("CreateNewGun");
}

engine::Routine GunManager::IEOpenNewGunPanel(int newLevel) {
  co_await engine::Wait(1.5f);
  const int previous = newLevel - 2;
  // Level 3 shows entries 1 and 2 as old and new model. Level 1 has no predecessor and opens
  // nothing.
  if (previous < 0 || newLevel - 1 >= static_cast<int>(gunPrefabs.size())) co_return;
  if (UIManager* ui = UIManager::Instance()) ui->OpenNewGunPanel(gunPrefabs[previous].get(), gunPrefabs[newLevel - 1].get());
}

// Hands out an idle copy of the template's level, or a new one if none is left. The caller sets
// the parent and the gun properties.
Gun* GunManager::GetGunFromPool(const Gun& templ) {
  std::deque<engine::Ref<Gun>>& queue = _gunPool[templ.level];
  while (!queue.empty() && !queue.front()) queue.pop_front();
  const engine::Vector3 at = gunPoint ? gunPoint->position() : transform().position();
  if (queue.empty()) {
    engine::GameObject* copy = engine::Instantiate(&templ.gameObject());
    copy->transform().SetPosition(at);
    copy->transform().SetRotation(GunRotation());
    return copy->GetComponent<Gun>();
  }
  Gun* gun = queue.front().get();
  queue.pop_front();
  gun->gameObject().SetActive(true);
  gun->transform().SetPosition(at);
  gun->transform().SetRotation(GunRotation());
  // The swap shrinks a gun to 0.1 before putting it away, so a reused copy needs its template's
  // size back.
  gun->transform().SetLocalScale(templ.transform().localScale());
  return gun;
}

void GunManager::ReturnToPool(Gun* gun) {
  if (gun == nullptr) return;
  gun->gameObject().SetActive(false);
  gun->transform().SetPosition(PoolHidePosition);
  gun->transform().SetParent(nullptr);
  engine::Tweens::Kill(gun->transform());
  // Filed under the gun's own level, which must equal its template's level for GetGunFromPool to
  // find it again.
  _gunPool[gun->level].emplace_back(gun);
}

// More than a getter: each call strips the Feedback components from the displayed gun for good.
// Returns null when there is neither a current gun nor gun1.
Gun* GunManager::GetCurrentGun() {
  // The runner section begun straight from the merge section (the R key) finds the display
  // never started: its gun is still the one standing in the scene.
  if (!currentGun) currentGun = gun1;
  if (!currentGun) return nullptr;
  // Copies made from the gun must not carry the display's screen feedback.
  for (engine::Feedback* feedback : currentGun->gameObject().GetComponentsInChildren<engine::Feedback>(true)) {
    engine::DestroyImmediate(feedback);
  }
  return currentGun.get();
}

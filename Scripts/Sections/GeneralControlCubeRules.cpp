// GeneralControl's cube supply and merge rules: which cube is held next, what a merge makes,
// and how the floor of the supply rises.
#include <algorithm>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Feedback.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Cubes/CubeSupply.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/UI/UIManager.h"
#include "Scripts/Upgrade/UpgradeField.h"
#include "Scripts/Utils/CubeNumberTable.h"
#include "Scripts/Utils/GenericObjectPool.h"

// Entries whose cube is gone are skipped. Levels 2, 5 and 3 give 5; this value feeds the random
// supply and the supply floor below.
int GeneralControl::HighestLevelInMergeField() const {
  int m = 0;
  for (const auto& cube : cubeListInMergeField) {
    if (cube) m = std::max(m, cube->level);
  }
  return m;
}

int GeneralControl::GetRandomCubeLevel(bool isCertainValue, float ratio) const {
  return CubeSupply::GetRandomCubeLevel(HighestLevelInMergeField(), isCertainValue, ratio, engine::Random::Shared());
}

int GeneralControl::GetRandomCubeLevelForInfiniteBoost() const {
  return CubeSupply::GetRandomCubeLevelForInfiniteBoost(HighestLevelInMergeField(), engine::Random::Shared());
}

// Also stores the result in minCanOpenCubeLevel2, so a caller that needs the previous floor must
// copy it before calling, as Merge does.
float GeneralControl::GetMinCanOpenCubeLevel() {
  minCanOpenCubeLevel2 = CubeSupply::GetMinCanOpenCubeLevel(HighestLevelInMergeField());
  return minCanOpenCubeLevel2;
}

// Replaces two cubes with one of the next level at their midpoint. Since the list starts at level
// 1, index level holds level + 1: merging at level 3 takes cubePrefabList[3], a level 4 cube. At
// the top level there is no such entry, and both cubes stay untouched.
void GeneralControl::Merge(Cube* cube1, Cube* cube2, int level) {
  if (level >= static_cast<int>(cubePrefabList.size()) || !cubePrefabList[level]) return;
  cube1->isMergeable = false;
  cube2->isMergeable = false;
  // Both leave the list before they are destroyed, so the level search further down no longer
  // counts them.
  std::erase_if(cubeListInMergeField,
                [&](const engine::Ref<Cube>& c) { return c.get() == cube1 || c.get() == cube2; });
  // The combo and the midpoint are read while both cubes still exist. The longer chain wins and
  // grows by one: indexes 2 and 0 give the merged cube 3.
  const int combo = std::max(cube1->mergeComboIndex, cube2->mergeComboIndex);
  const engine::Vector3 mid = (cube1->transform().position() + cube2->transform().position()) * 0.5f;
  engine::Destroy(&cube1->gameObject());
  engine::Destroy(&cube2->gameObject());

  Cube* merged = CreateCube(*cubePrefabList[level], mid, engine::Quaternion::identity);
  merged->OnNewMerged();
  merged->transform().SetParent(mergeUpgradeParentObj ? &mergeUpgradeParentObj->transform() : nullptr);
  // Must come before the floor is worked out below, because that calculation looks for the highest
  // level in this list.
  cubeListInMergeField.emplace_back(merged);

  if (GameManager* game = GameManager::Instance()) {
    // A pooled effect goes back after two seconds; without a pool a fresh instance is made, and
    // nothing here returns it.
    if (GenericObjectPool* pool = game->MergeEffect1Pool()) {
      engine::GameObject* effect = pool->GetPooled();
      effect->transform().SetPosition(merged->transform().position());
      ReturnMergeEffectAfterDelay(effect, pool, 2.f);
    } else if (game->mergeCubeEffect1Prefab) {
      engine::Instantiate(game->mergeCubeEffect1Prefab.get())->transform().SetPosition(merged->transform().position());
    }
    if (GenericObjectPool* pool = game->MergeEffect2Pool()) {
      // This effect is a child of the merged cube and follows it, so it can vanish early if that
      // cube merges again.
      engine::GameObject* effect = pool->GetPooled(&merged->transform());
      effect->transform().SetLocalPosition(engine::Vector3::zero);
      ReturnMergeEffectAfterDelay(effect, pool, 2.f);
    } else if (game->mergeCubeEffect2Prefab) {
      engine::Instantiate(game->mergeCubeEffect2Prefab.get(), &merged->transform());
    }
    if (game->lensDistortionMMEffect) game->lensDistortionMMEffect->Play(game->lensDistortionMMEffect->feedbackName);
  }
  merged->mergeComboIndex = combo + 1;

  // Only a new record level gets here. Each record restarts the delay, so two records in quick
  // succession open one panel, for the higher level.
  if (merged->level > highestOpenedCubeLevel) {
    highestOpenedCubeLevel = merged->level;
    canOpenNewCubePanel = true;
    newCubePanelOpeningTimer = startNewCubePanelOpeningTimer;
    lastMinCanOpenCubeLevel = minCanOpenCubeLevel2;
    minCanOpenCubeLevel2 = GetMinCanOpenCubeLevel();
    const int newFloor = static_cast<int>(minCanOpenCubeLevel2);
    // Whole levels are compared: a floor going from 2.6 to 3.1 counts as a rise, while 3.1 to 3.8
    // does not. A floor of 1 is never announced.
    canOpenMinCanOpenedCubeLevelPanel = newFloor > 1 && static_cast<int>(lastMinCanOpenCubeLevel) < newFloor;
  }
}

void GeneralControl::ReturnMergeEffectAfterDelay(engine::GameObject* effect, GenericObjectPool* pool, float delay) {
  if (effect == nullptr || pool == nullptr) return;
  StartCoroutine(IEReturnEffect(effect, pool, delay));
}

// The references are held by value so that, after the wait, the routine can tell whether the
// effect or the pool still exists; plain pointers could not show that.
engine::Routine GeneralControl::IEReturnEffect(engine::Ref<engine::GameObject> effect,
                                               engine::Ref<GenericObjectPool> pool, float delay) {
  co_await engine::Wait(delay);
  // An effect destroyed with its cube in the meantime is simply not returned.
  if (effect && pool) pool->ReturnToPool(effect.get());
}

// Swaps each merge field cube below the supply floor for one at the floor, in the same place and
// rotation. With a floor of 3, cubes of levels 1 and 2 become level 3, while levels 3 and 5 stay.
// A floor without a template, such as 0, changes nothing.
void GeneralControl::SetSmallestCube() {
  _setSmallestCubeAdded.clear();
  _setSmallestCubeRemoved.clear();
  const int floorLevel = static_cast<int>(minCanOpenCubeLevel2);
  const Cube* templ = TemplateOfLevel(floorLevel);
  if (templ == nullptr) return;
  // Outside the merge section the merge field has been saved already and its cubes no longer
  // merge: the lifted cubes follow that, and the field is saved again so the lift is kept.
  const bool inMergeSection = sectionType == SectionType::MergeSection;
  // New and old cubes are gathered in side lists, because changing cubeListInMergeField inside
  // this loop would invalidate its iterators.
  for (const auto& cube : cubeListInMergeField) {
    if (!cube || cube->level <= 0 || static_cast<float>(cube->level) >= minCanOpenCubeLevel2) continue;
    Cube* lifted = CreateCube(*templ, cube->transform().position(), cube->transform().rotation());
    lifted->transform().SetParent(mergeUpgradeParentObj ? &mergeUpgradeParentObj->transform() : nullptr);
    lifted->mergeableOnStart = inMergeSection;
    // A cube standing in an upgrade field hands its place on: the field lets go of the old cube
    // before the new one is put in.
    if (UpgradeField* field = cube->usedUpgradeField.get()) {
      field->currentCube = nullptr;
      lifted->usedUpgradeField = field;
      field->PutCubeinField(lifted);
    }
    _setSmallestCubeAdded.emplace_back(lifted);
    _setSmallestCubeRemoved.push_back(cube);
    engine::Log::Info("Cube to Smallest Level MergeField");
  }
  // The side list keeps its own reference, so the old cube can leave the field list first and
  // still be destroyed afterwards.
  for (auto& old : _setSmallestCubeRemoved) {
    std::erase(cubeListInMergeField, old);
    if (old) engine::Destroy(&old->gameObject());
  }
  for (auto& added : _setSmallestCubeAdded) cubeListInMergeField.push_back(added);
  if (!inMergeSection && !_setSmallestCubeAdded.empty()) {
    if (DataManager* data = DataManager::Instance()) data->SaveCubeDataInMergeField();
  }
}

// A boost copy is in no list, so it has to be destroyed or it would be left behind; any other cube
// is hidden and stays in its list, ready to be held again. With nothing held, this does nothing.
void GeneralControl::PutAwayHeldCube() {
  if (!currentCubeObj) return;
  if (heldIsBoostCopy_) {
    engine::Destroy(&currentCubeObj->gameObject());
  } else {
    currentCubeObj->gameObject().SetActive(false);
  }
  currentCubeObj = nullptr;
  heldIsBoostCopy_ = false;
}

// Needs a real cube, and expects the previous one to have been put away. The collider is off and
// the body frozen while the cube is carried; IEShoot reverses both.
void GeneralControl::HoldCube(Cube* cube) {
  cube->gameObject().SetActive(true);
  if (cubeSpawnPoint) cube->transform().SetPosition(cubeSpawnPoint->position());
  cube->transform().SetParent(mergeUpgradeParentObj ? &mergeUpgradeParentObj->transform() : nullptr);
  // Half the world scale in x plus a fixed lift: a cube of scale 2 is carried at height 1 + 0.55 =
  // 1.55 during a drag.
  _cachedCurrentCubeHalfHeight = cube->transform().lossyScale().x * 0.5f + 0.55f;
  if (engine::Collider* col = cube->cubeCollider()) col->SetEnabled(false);
  if (engine::Rigidbody* rb = cube->body()) rb->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
  currentCubeObj = cube;
}

void GeneralControl::GetNewCube() {
  // A cube still held (a special cube taken between a shot and the next cube) goes back first,
  // or it would stay frozen at the launch point.
  PutAwayHeldCube();
  Cube* cube = nullptr;
  bool boostCopy = false;
  if (isActiveInfiniteCubeBoost) {
    if (const Cube* templ = TemplateOfLevel(GetRandomCubeLevelForInfiniteBoost())) {
      cube = CreateCube(*templ, cubeSpawnPoint ? cubeSpawnPoint->position() : engine::Vector3{},
                        engine::Quaternion::identity);
      boostCopy = true;
    }
  } else if (!cubeListStacked.empty()) {
    // The cube stays first in the list while it is held and leaves only when it is shot, so
    // putting it away loses nothing.
    cube = cubeListStacked.front().get();
  }
  if (cube == nullptr) return;
  HoldCube(cube);
  // Set after the cube is in hand, because PutAwayHeldCube has just cleared the flag; IEShoot
  // relies on it to leave the supply lists alone.
  heldIsBoostCopy_ = boostCopy;
}

// Trades the held cube for the first special one. A stacked cube put away here keeps its place at
// the front, so GetNewCube brings it back after the special cube is shot. If that special cube is
// already in hand, it is simply hidden and held again.
bool GeneralControl::HoldSpecialCube(std::vector<engine::Ref<Cube>>& list, const engine::Ref<Cube>& templ) {
  if (list.empty()) return false;
  PutAwayHeldCube();
  // An entry whose object is gone is remade from the template.
  if (!list.front() && templ) {
    engine::GameObject* copy = engine::Instantiate(&templ->gameObject(),
                                                   mergeUpgradeParentObj ? &mergeUpgradeParentObj->transform() : nullptr);
    list.front() = copy->GetComponent<Cube>();
  }
  if (list.front()) HoldCube(list.front().get());
  return true;
}

void GeneralControl::GetRainbowCube() {
  if (HoldSpecialCube(cubeListRainbow, rainbowCubePrefab)) engine::Log::Info("GetRainbow");
}

void GeneralControl::GetBombCube() { HoldSpecialCube(cubeListBomb, bombCubePrefab); }

// Shows the record level as it stands when the delay ends. If the UI or the template is missing
// nothing opens, and Update still clears its flag, so there is no second try until the next
// record.
void GeneralControl::OpenNewCubePanel() {
  UIManager* ui = UIManager::Instance();
  const Cube* templ = TemplateOfLevel(highestOpenedCubeLevel);
  if (ui == nullptr || templ == nullptr) return;
  ui->OpenNewCubeUIObj(CubeNumberTable::Label(highestOpenedCubeLevel), templ->color(), highestOpenedCubeLevel);
}

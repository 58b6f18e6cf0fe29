/*
 * Drives one level through its merge, upgrade and run sections and takes the player's input while
 * cubes are shot. Start launches a routine that recreates the saved cubes over several frames,
 * then begins the merge section, or the upgrade section when no stacked cube exists. Update hands
 * each frame to the handler of the current sectionType. While merging, a drag moves the launch
 * point and a release starts IEShoot, which moves the held cube into the merge field and fetches
 * the next until the stacked list runs out. currentCubeObj and heldIsBoostCopy_ describe the held
 * cube and must change together.
 */
#include "Scripts/Sections/GeneralControl.h"

#include <algorithm>
#include <string>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Input.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/LayerMask.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/EventSystem.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Flow/SoundManager.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/UI/UIManager.h"

namespace {

using engine::Input;

constexpr float kAdRayLength = 150.f;

// Erases the first entry that points at item and keeps the order of the rest, which matters
// because the front of a supply list is the next cube held. An item that is not in the list
// changes nothing.
template <class T>
void RemoveFrom(std::vector<engine::Ref<T>>& list, const T* item) {
  auto it = std::find_if(list.begin(), list.end(), [item](const engine::Ref<T>& r) { return r.get() == item; });
  if (it != list.end()) list.erase(it);
}

}  // namespace

// The three events are static and outlive the controller of a scene, so they are emptied here. A
// subscriber that registers before this Awake has run is dropped with the old ones.
void GeneralControl::Awake() {
  Claim();
  // Subscribers of the previous scene's panels must never fire again.
  onRunSection.Clear();
  onStartRun.Clear();
  onMergeSection.Clear();
  // A fast gun of the previous level's run must not set this level's physics rate.
  engine::Time::SetFixedDeltaTime(kDefaultFixedStep);
  if (mergeUpgradeParentObj) mergeUpgradeParentObj->SetActive(true);
  if (runnerParentObj) runnerParentObj->SetActive(false);
}

void GeneralControl::Start() {
  mainCamera = engine::Camera::main();
  cubeLayer = engine::LayerMask::GetMask({"Cube"});
  groundLayer = engine::LayerMask::GetMask({"Ground"});
  dropPlaceLayer = engine::LayerMask::GetMask({"MergeField", "UpgradeField", "Ground"});
  adLayer = engine::LayerMask::GetMask({"GadsmeAd"});

  // Keeps the full delay before Update counts newCubePanelOpeningTimer down; Merge reloads the
  // timer from this copy at each new record level.
  startNewCubePanelOpeningTimer = newCubePanelOpeningTimer;
  if (DataManager* data = DataManager::Instance()) {
    highestOpenedCubeLevel = data->highestOpenedCubeLevel;
    minCanOpenCubeLevel2 = data->minCanOpenCubeLevel2;
  }
  // Levels count from 1, so the list size is also the top level: with 12 prefabs a saved level of
  // 15 becomes 12. Without the cap TemplateOfLevel would find no cube for the new-cube panel, and
  // no merge could beat the record.
  const int top = static_cast<int>(cubePrefabList.size());
  if (top > 0 && highestOpenedCubeLevel > top) {
    engine::Log::Warning("GeneralControl: saved highestOpenedCubeLevel " + std::to_string(highestOpenedCubeLevel) +
                         " is above the top level " + std::to_string(top));
    highestOpenedCubeLevel = top;
  }
  StartCoroutine(IEGameInit());
}

// The restore has to finish first, because the choice of section depends on whether any stacked
// cube came back.
engine::Routine GeneralControl::IEGameInit() {
  co_await IEFirstSpawnCubes();
  if (cubeListStacked.empty()) {
    UpgradeSection();
  } else {
    co_await IEMergeSection();
  }
}

// Maps level 1 to index 0. Levels outside 1 to the list size give null, which callers must check
// before they create a cube.
Cube* GeneralControl::TemplateOfLevel(int level) const {
  if (level < 1 || level > static_cast<int>(cubePrefabList.size())) return nullptr;
  return cubePrefabList[level - 1].get();
}

// The copy is given a world pose but no parent and is entered in no list; both are left to the
// caller.
Cube* GeneralControl::CreateCube(const Cube& templ, engine::Vector3 position, engine::Quaternion rotation) {
  engine::GameObject* copy = engine::Instantiate(&templ.gameObject());
  copy->transform().SetPosition(position);
  copy->transform().SetRotation(rotation);
  return copy->GetComponent<Cube>();
}

// Restores the stacked, merge field, rainbow and bomb cubes in that order, pausing for a frame
// after each batch so that the work is spread out. Without a DataManager there is nothing to
// restore, yet cubesRestored is still set.
engine::Routine GeneralControl::IEFirstSpawnCubes() {
  DataManager* data = DataManager::Instance();
  if (data == nullptr) {
    cubesRestored = true;
    co_return;
  }
  const engine::Vector3 launch = cubeSpawnPoint ? cubeSpawnPoint->position() : engine::Vector3{};
  engine::Transform* area = mergeUpgradeParentObj ? &mergeUpgradeParentObj->transform() : nullptr;

  // Copies: a save during the spawn (a pause or quit in the first frames) rewrites the fields.
  const std::vector<int> stacked = data->cubeStackedLevelOrderArray;
  const std::vector<int> levels = data->cubeInMergeFieldLevelOrderArray;
  const std::vector<engine::Vector3> positions = data->cubeInMergeFieldPositionArray;
  const std::vector<engine::Vector3> rotations = data->cubeInMergeFieldRotationArray;
  const int rainbowCount = data->rainbowCubeCount, bombCount = data->bombCubeCount;

  // Counts only cubes really created, so skipped levels do not use up a batch. With 20 valid
  // stacked cubes the routine pauses after the 8th and the 16th.
  int created = 0;
  for (const int level : stacked) {
    const Cube* templ = TemplateOfLevel(level);
    if (templ == nullptr) {
      engine::Log::Warning("GeneralControl: skipped a stacked cube of level " + std::to_string(level));
      continue;
    }
    Cube* cube = CreateCube(*templ, launch, engine::Quaternion::identity);
    // Stacked cubes wait inactive at the launch point until HoldCube activates them.
    cube->gameObject().SetActive(false);
    cubeListStacked.emplace_back(cube);
    if (++created % StackedCubesPerFrame == 0) co_await engine::NextFrame();
  }

  // The three arrays describe the same cubes by index, so the shortest one bounds the loop: 10
  // levels, 9 positions and 10 rotations restore 9 cubes.
  const std::size_t n = std::min({levels.size(), positions.size(), rotations.size()});
  if (n != levels.size() || n != positions.size() || n != rotations.size()) {
    engine::Log::Warning("GeneralControl: saved merge field arrays differ in length (" + std::to_string(levels.size()) +
                         ", " + std::to_string(positions.size()) + ", " + std::to_string(rotations.size()) +
                         "): restoring " + std::to_string(n));
  }
  created = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (levels[i] < 1) continue;
    const Cube* templ = TemplateOfLevel(levels[i]);
    if (templ == nullptr) {
      engine::Log::Warning("GeneralControl: skipped a merge field cube of level " + std::to_string(levels[i]));
      continue;
    }
    Cube* cube = CreateCube(*templ, positions[i], engine::Quaternion::identity);
    cube->transform().SetLocalEulerAngles(rotations[i]);
    cubeListInMergeField.emplace_back(cube);
    cube->transform().SetParent(area);
    // Restored cubes lie free in the field, unlike a held cube, which HoldCube freezes completely.
    if (engine::Rigidbody* rb = cube->body()) rb->SetConstraints(engine::RigidbodyConstraints::None);
    if (++created % MergeFieldCubesPerFrame == 0) co_await engine::NextFrame();
  }
  UIManager* ui = UIManager::Instance();
  if (ui) ui->UpdateCubeCountUI(static_cast<int>(cubeListStacked.size()), true);

  // Pass 0 restores the rainbow cubes and pass 1 the bombs. A missing prefab creates none, but the
  // counter is still refreshed from the list size.
  for (int pass = 0; pass < 2; ++pass) {
    const bool rainbow = pass == 0;
    const Cube* templ = rainbow ? rainbowCubePrefab.get() : bombCubePrefab.get();
    const int count = rainbow ? rainbowCount : bombCount;
    auto& list = rainbow ? cubeListRainbow : cubeListBomb;
    for (int i = 0; templ && i < count; ++i) {
      Cube* cube = CreateCube(*templ, launch, engine::Quaternion::identity);
      cube->transform().SetParent(area);
      cube->gameObject().SetActive(false);
      list.emplace_back(cube);
      if ((i + 1) % RainbowBombPerFrame == 0) co_await engine::NextFrame();
    }
    // Fetched again because frames may have passed since the last lookup, and the instance may
    // have changed meanwhile.
    ui = UIManager::Instance();
    if (ui && rainbow) ui->UpdateRainbowCountUI(static_cast<int>(list.size()));
    if (ui && !rainbow) ui->UpdateBombCountUI(static_cast<int>(list.size()));
  }
  cubesRestored = true;
}

// sectionType already starts as MergeSection, so Update reads drags even during the restore; a
// release shoots nothing while no cube is held. The first cube is taken before the event fires, so
// subscribers find it in place.
engine::Routine GeneralControl::IEMergeSection() {
  co_await engine::EndOfFrame();
  sectionType = SectionType::MergeSection;
  GetNewCube();
  onMergeSection.Invoke();
}

void GeneralControl::Update() {
  switch (sectionType) {
    case SectionType::MergeSection:
      UpdateMergeSection();
      break;
    case SectionType::UpgradeSection:
      UpdateUpgradeSection();
      break;
    case SectionType::RunSection:
      UpdateRunSection();
      break;
  }
  // The panel countdown runs in every section but stands still during the infinite boost. The
  // timer is tested before it is lowered, so the panel opens on the frame after it reaches zero,
  // and clearing the flag makes it open once per record.
  if (!isActiveInfiniteCubeBoost && canOpenNewCubePanel) {
    if (newCubePanelOpeningTimer <= 0.f) {
      OpenNewCubePanel();
      canOpenNewCubePanel = false;
    }
    newCubePanelOpeningTimer -= engine::Time::deltaTime();
  }
  UpdateDevelopmentKeys();
}

void GeneralControl::UpdateMergeSection() {
  const engine::Vector2 pointer = Input::mouseViewportPosition();
  if (Input::GetMouseButtonDown(0)) {
    // An empty ad mask skips the ray cast altogether.
    const bool onAd = mainCamera && adLayer != 0 &&
                      engine::Physics::Raycast(mainCamera->ScreenPointToRay(Input::mousePosition()), kAdRayLength,
                                               adLayer);
    if (!onAd) {
      if (engine::EventSystem::IsPointerOverGameObject()) {
        isClickStartOverUI = true;
      } else {
        firstTouchPoint = pointer;
        if (currentCubeObj && goLine) goLine->SetActive(true);
        isClickStartOverUI = false;
      }
    }
  }
  // Each frame applies only the movement since the previous one, because firstTouchPoint is moved
  // up to the pointer below. A drag across a quarter of the screen shifts the launch point by 0.25
  // x 21.6 = 5.4 units. Overshoot past a limit is not stored, so the cube answers at once when the
  // drag turns back.
  if (Input::GetMouseButton(0) && !isClickStartOverUI && cubeSpawnPoint) {
    lastTouchPoint = pointer;
    engine::Vector3 p = cubeSpawnPoint->position();
    p.x += (lastTouchPoint.x - firstTouchPoint.x) * kDragUnitsPerScreen;
    if (cubeLimitPoint1 && cubeLimitPoint2) {
      // std::clamp needs its lower bound first, so cubeLimitPoint2 must not lie at a greater x
      // than cubeLimitPoint1.
      p.x = std::clamp(p.x, cubeLimitPoint2->position().x, cubeLimitPoint1->position().x);
    }
    cubeSpawnPoint->SetPosition(p);
    firstTouchPoint = pointer;
    if (currentCubeObj) {
      if (goLine) goLine->SetActive(true);
      // The height comes from the value HoldCube cached for this cube, not from the launch point.
      currentCubeObj->transform().SetPosition({p.x, _cachedCurrentCubeHalfHeight, p.z});
    } else if (goLine) {
      goLine->SetActive(false);
    }
  }
  if (Input::GetMouseButtonUp(0) && !isClickStartOverUI && currentCubeObj) ShootCube();

  // Adds one bomb and one rainbow cube, kept inactive until they are taken from their lists.
  if (Input::GetKeyDown(engine::KeyCode::X)) {
    for (Cube* templ : {bombCubePrefab.get(), rainbowCubePrefab.get()}) {
      if (templ == nullptr) continue;
      Cube* cube = CreateCube(*templ, templ->transform().position(), engine::Quaternion::identity);
      cube->gameObject().SetActive(false);
      StackCube(templ->isBombCube ? CubeSpawner::CubeType::BombCube : CubeSpawner::CubeType::RainbowCube, cube);
    }
  }

  // When the time runs out, a boost copy still in hand stays there and can be shot;
  // heldIsBoostCopy_ keeps marking it as belonging to no list.
  if (isActiveInfiniteCubeBoost) {
    infiniteCubeBoostTimer -= engine::Time::deltaTime();
    UIManager* ui = UIManager::Instance();
    if (ui) ui->UpdateInfinitiCubeBoostTimerUI(infiniteCubeBoostTimer, false);
    if (infiniteCubeBoostTimer <= 0.f) {
      isActiveInfiniteCubeBoost = false;
      if (ui) ui->UpdateInfinitiCubeBoostTimerUI(infiniteCubeBoostTimer, true);
    }
  }
}

void GeneralControl::ShootCube() {
  if (currentCubeObj) StartCoroutine(IEShoot());
}

// Works on its own copies of the held cube and its boost flag, since both fields are cleared
// before the first wait.
engine::Routine GeneralControl::IEShoot() {
  engine::Ref<Cube> cube = currentCubeObj;
  const bool boostCopy = heldIsBoostCopy_;
  if (goLine) goLine->SetActive(false);
  // Undoes what HoldCube set: the collider comes back, and the full freeze gives way to one that
  // blocks only tilting about X and Z, so the cube can travel.
  if (engine::Collider* col = cube->cubeCollider()) col->SetEnabled(true);
  if (engine::Rigidbody* rb = cube->body()) {
    rb->SetConstraints(engine::RigidbodyConstraints::FreezeRotationX | engine::RigidbodyConstraints::FreezeRotationZ);
  }
  cube->Go();

  // Every shot cube leaves its list, also during the boost: a special cube left first in its
  // list while it lies in the field could be taken again and would multiply. Only the free
  // boost copy belongs to no list.
  UIManager* ui = UIManager::Instance();
  if (!boostCopy) {
    // A cube flagged as both rainbow and bomb leaves both lists.
    if (cube->isRainbowCube) {
      RemoveFrom(cubeListRainbow, cube.get());
      if (ui) ui->UpdateRainbowCountUI(static_cast<int>(cubeListRainbow.size()));
      if (cube->isBombCube) RemoveFrom(cubeListBomb, cube.get());
    } else if (cube->isBombCube) {
      RemoveFrom(cubeListBomb, cube.get());
      if (ui) ui->UpdateBombCountUI(static_cast<int>(cubeListBomb.size()));
    } else {
      RemoveFrom(cubeListStacked, cube.get());
    }
  }
  cubeListInMergeField.push_back(cube);
  // With no cube held, another release during the wait below cannot shoot the same cube twice.
  currentCubeObj = nullptr;
  heldIsBoostCopy_ = false;
  if (SoundManager* sound = SoundManager::Instance(); sound && sound->cubeThrowAudio) sound->cubeThrowAudio->Play();
  if (ui) ui->UpdateCubeCountUI(static_cast<int>(cubeListStacked.size()), false);

  co_await engine::Wait(isActiveInfiniteCubeBoost ? 0.45f : 0.3f);
  // The section may have changed during the wait, for example through the U or R key; a new cube
  // must not be taken then.
  if (sectionType != SectionType::MergeSection) co_return;
  // Only the stacked list decides whether shooting goes on; rainbow or bomb cubes left over do not
  // delay the upgrade section. It begins 0.3 + 0.8 = 1.1 seconds after the last shot, or 1.25
  // during the boost.
  if (!cubeListStacked.empty()) {
    GetNewCube();
    co_return;
  }
  SetSpecialButtonsOff();
  co_await engine::Wait(0.8f);
  UpgradeSection();
}

void GeneralControl::SetSpecialButtonsOff() {
  if (UIManager* ui = UIManager::Instance()) ui->CloseSpecialCubeButtons();
}

void GeneralControl::UpdateDevelopmentKeys() {
  if (Input::GetKeyDown(engine::KeyCode::U)) UpgradeSection();
  if (Input::GetKeyDown(engine::KeyCode::R)) RunnerSection();
  if (Input::GetKeyDown(engine::KeyCode::I)) SetActiveInfiniteCubeBoost(true);
}

// Appends the cube, so it comes up after those already waiting in its list. The two run counters
// grow only for special cubes gained while the run is really going, not for those added while
// merging.
void GeneralControl::StackCube(CubeSpawner::CubeType cubeType, Cube* cube) {
  if (cube == nullptr) return;
  UIManager* ui = UIManager::Instance();
  const bool inRun = startRun && sectionType == SectionType::RunSection;
  switch (cubeType) {
    case CubeSpawner::CubeType::BombCube:
      cubeListBomb.emplace_back(cube);
      if (ui) ui->UpdateBombCountUI(static_cast<int>(cubeListBomb.size()));
      if (inRun) ++stackedBombCubeCount;
      break;
    case CubeSpawner::CubeType::RainbowCube:
      cubeListRainbow.emplace_back(cube);
      if (ui) ui->UpdateRainbowCountUI(static_cast<int>(cubeListRainbow.size()));
      if (inRun) {
        ++stackedRainbowCubeCount;
        engine::Log::Info("RunRainbowStack");
      }
      engine::Log::Info("RainbowStack " + std::to_string(cubeListRainbow.size()));
      break;
    case CubeSpawner::CubeType::NormalCube:
      cubeListStacked.emplace_back(cube);
      if (ui) ui->UpdateCubeCountUI(static_cast<int>(cubeListStacked.size()), true);
      break;
  }
}

// The flag is set first because GetNewCube reads it to decide between a free copy and a stacked
// cube. A stacked cube in hand is only hidden and stays first in its list, so it returns after the
// boost. Switching the boost off leaves the held cube alone.
void GeneralControl::SetActiveInfiniteCubeBoost(bool active) {
  isActiveInfiniteCubeBoost = active;
  // Only the merge section holds cubes (the I key works in any section).
  if (!active || sectionType != SectionType::MergeSection || upgradeStarted_) return;
  PutAwayHeldCube();
  if (cubeSpawnPoint) {
    engine::Vector3 p = cubeSpawnPoint->position();
    p.x = 0.f;
    cubeSpawnPoint->SetPosition(p);
  }
  GetNewCube();
}

// Leaves the player without a cube, so releases do nothing until another one is held.
void GeneralControl::OnInfinitieCubeBoostReadySection() {
  PutAwayHeldCube();
  if (goLine) goLine->SetActive(false);
}

// Only the lists change; the cube itself is not destroyed here. A bomb that was shot has already
// left the bomb list, and the second removal then finds nothing.
void GeneralControl::ForgetCube(Cube* cube) {
  RemoveFrom(cubeListBomb, cube);
  RemoveFrom(cubeListInMergeField, cube);
}

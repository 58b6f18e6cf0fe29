// GeneralControl's upgrade and runner sections: carrying cubes onto the fields, the start of
// the run and the runner's steering.
#include <algorithm>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Input.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Physics/RaycastHit.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/EventSystem.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Flow/MainCamera.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Runner/RunObject.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/UI/UIManager.h"
#include "Scripts/Upgrade/GunManager.h"
#include "Scripts/Upgrade/UpgradeField.h"
#include "Engine/Log/LogFormat.h"

namespace {
using engine::Input;
constexpr float kUpgradeRayLength = 100.f;
}  // namespace

// Works once: upgradeStarted_ blocks a second call, and runnerStarted_ blocks a late one that
// would otherwise set sectionType back to the upgrade section after the run has begun.
void GeneralControl::UpgradeSection() {
  if (upgradeStarted_ || runnerStarted_) return;
  upgradeStarted_ = true;
  StartCoroutine(IEUpgradeSection());
}

// Opens the section in timed steps: the camera starts moving at once, the gun manager and its
// buttons appear after 0.35 seconds, and 0.2 seconds later the cubes are saved and taken out of
// merging.
engine::Routine GeneralControl::IEUpgradeSection() {
  sectionType = SectionType::UpgradeSection;
  // A cube still held at the launch point (the U key, or a button pressed after the last shot)
  // goes back to its list instead of hanging frozen over the field.
  PutAwayHeldCube();
  if (goLine) goLine->SetActive(false);
  SetSpecialButtonsOff();
  if (MainCamera* camera = MainCamera::Instance(); camera && cameraPoint2) {
    engine::Transform& tr = camera->transform();
    // The camera becomes a child of the point first, so that tweening its local position and
    // rotation to zero brings it exactly onto the point's own pose within a second.
    tr.SetParent(cameraPoint2.get());
    engine::Tweens::LocalMove(tr, engine::Vector3::zero, 1.f);
    engine::Tweens::LocalRotate(tr, engine::Vector3::zero, 1.f);
  }
  co_await engine::Wait(0.35f);

  if (UIManager* ui = UIManager::Instance()) {
    ui->SetActiveGunManagerUIObjects(true);
    // The button keeps this callback, so it holds a Ref and tests it, in case the control is gone
    // when the press comes. Repeated presses are caught by runnerStarted_.
    ui->AddListenerStartRunButton([self = engine::Ref<GeneralControl>(this)] {
      if (self) self->RunnerSection();
    });
  }
  if (gunManager) gunManager->gameObject().SetActive(true);
  co_await engine::Wait(0.2f);

  if (DataManager* data = DataManager::Instance()) {
    data->SaveCubeDataInMergeField();
    data->SaveStackedCube();
  }
  for (auto& cube : cubeListInMergeField) {
    if (cube) cube->isMergeable = false;
  }
}

// One frame of dragging a cube: a press picks it, holding moves it over the ground and a release
// drops it. keepedCube carries the cube from one frame to the next, and each step casts the same
// pointer ray against its own layer.
void GeneralControl::UpdateUpgradeSection() {
  if (mainCamera) {
    const engine::Ray ray = mainCamera->ScreenPointToRay(Input::mousePosition());
    engine::RaycastHit hit;
    if (Input::GetMouseButtonDown(0) && engine::Physics::Raycast(ray, hit, kUpgradeRayLength, cubeLayer)) {
      if (Cube* cube = hit.collider->GetComponent<Cube>()) {
        keepedCube = cube;
        cube->KeepForUpgrade();
      }
    }
    if (keepedCube && engine::Physics::Raycast(ray, hit, kUpgradeRayLength, groundLayer)) {
      if (Input::GetMouseButton(0)) keepedCube->MoveForUpgrade(hit.point);
      if (Input::GetMouseButtonUp(0)) {
        // The drop place is looked for with a second ray, which also hits trigger colliders; the
        // ground hit used for moving stays in its own variable.
        engine::RaycastHit drop;
        if (engine::Physics::Raycast(ray, drop, kUpgradeRayLength, dropPlaceLayer,
                                     engine::QueryTriggerInteraction::Collide)) {
          if (drop.collider->CompareTag("mergeField")) {
            keepedCube->DropCube(Cube::DropPlaceType::MergeField, nullptr, drop.point);
          } else if (drop.collider->CompareTag("upgradeField")) {
            keepedCube->DropCube(Cube::DropPlaceType::UpgradeField, drop.collider->GetComponent<UpgradeField>(),
                                 drop.point);
          } else {
            keepedCube->DropCube(Cube::DropPlaceType::Ground, nullptr, drop.point);
          }
        }
        keepedCube = nullptr;
      }
    }
  }
  // Checked again on each call, so the start button goes away once the last filled field is
  // emptied.
  if (UIManager* ui = UIManager::Instance(); ui && gunManager) {
    ui->SetActiveStartRunButton(gunManager->FilledFieldCount() > 0);
  }
}

// The flag is set before the routine starts, so two quick presses start one run. It also shuts out
// UpgradeSection from here on.
void GeneralControl::RunnerSection() {
  if (runnerStarted_) return;
  runnerStarted_ = true;
  StartCoroutine(IERunnerSection());
}

engine::Routine GeneralControl::IERunnerSection() {
  UIManager* ui = UIManager::Instance();
  if (ui) {
    ui->SetActiveGunManagerUIObjects(false);
    ui->SetActiveStartRunButton(false);
    ui->MakeTransitionEffect();
  }
  co_await engine::Wait(0.25f);

  onRunSection.Invoke();
  // Makes UpdateRunSection wait for a press before anything moves.
  startRun = false;
  sectionType = SectionType::RunSection;
  PutAwayHeldCube();
  // The UI is looked up again because it may have gone during the wait. The button is hidden a
  // second time because UpdateUpgradeSection, if it ran meanwhile, showed it again while a field
  // was filled.
  if ((ui = UIManager::Instance())) ui->SetActiveStartRunButton(false);
  co_await engine::NextFrame();

  if (runnerParentObj) runnerParentObj->SetActive(true);
  if (mergeUpgradeParentObj) mergeUpgradeParentObj->SetActive(false);
  if (MainCamera* camera = MainCamera::Instance(); camera && cameraPoint3) camera->SetFollowObject(cameraPoint3.get(), 0.1f);
  if (!runObject) co_return;

  // The runner's earlier guns are destroyed before the list is cleared, as the list is what leads
  // to them.
  for (auto it = runObject->guns.rbegin(); it != runObject->guns.rend(); ++it) {
    if (*it) engine::Destroy(&(*it)->gameObject());
  }
  runObject->guns.clear();
  runObject->hasDoubleGun = false;

  Gun* current = gunManager ? gunManager->GetCurrentGun() : nullptr;
  if (current == nullptr) {
    engine::Log::Warning("GeneralControl: no gun to mount on the runner");
    co_return;
  }
  // The runner gets a copy, so the gun held by gunManager stays where it is. The copy is switched
  // on explicitly, in case its source was inactive.
  engine::GameObject* copy = engine::Instantiate(&current->gameObject());
  copy->SetActive(true);
  runGun = copy->GetComponent<Gun>();
  engine::Transform& tr = copy->transform();
  // The parent comes first: the local values set after it then place the gun exactly at the
  // runner's origin, unrotated and at scale one.
  tr.SetParent(&runObject->transform());
  tr.SetLocalPosition(engine::Vector3::zero);
  tr.SetLocalRotation(engine::Quaternion::identity);
  tr.SetLocalScale(engine::Vector3::one);
  runObject->guns.push_back(runGun);

  // Shots per second times damage per shot: a fireRate of 4 with a damage of 2.5 gives 10.
  damagePerSecond = runGun->fireRate * runGun->damage;
  engine::Log::Info("RungunDamage " + engine::LogFormat::Float(runGun->damage));
  engine::Log::Info("FirstGunDamage " + engine::LogFormat::Float(current->damage));
  runObject->SetGunCount(2, true);
}

void GeneralControl::UpdateRunSection() {
  if (!startRun) {
    // A press on a UI element does not start the run. The press that does start it goes on to the
    // steering code below, which records lastTouchPointX in the same frame, so the first drag is
    // measured from that finger position.
    if (Input::GetMouseButtonDown(0) && !engine::EventSystem::IsPointerOverGameObject()) {
      onStartRun.Invoke();
      startRun = true;
      if (runObject) runObject->GunsFireEnabled(true);
    }
    if (!startRun) return;
  }
  const float x = Input::mouseViewportPosition().x;
  if (Input::GetMouseButtonDown(0)) {
    lastTouchPointX = x;
  } else if (Input::GetMouseButton(0)) {
    // Only the distance moved since the last frame counts, as a share of the screen width, so
    // steering does not depend on resolution.
    moveFactorX = x - lastTouchPointX;
    lastTouchPointX = x;
  } else if (Input::GetMouseButtonUp(0)) {
    moveFactorX = 0.f;
  }
  const float dt = engine::Time::deltaTime();
  // With a swerveSpeed of 5 and a frame of 0.02 seconds, a moveFactorX of 0.01 gives 0.54, while
  // 0.02 gives 1.08 and is cut to 1.
  swerveAmount = std::clamp(moveFactorX * dt * swerveSpeed * 540.f, -1.f, 1.f);
  if (runObject) runObject->Move({swerveAmount, 0.f, dt * 8.75f});
  // The physics step follows the time between shots within limits: a fireRate of 100 gives 0.01
  // seconds, 20 would give 0.05 and is held at 0.025, and 200 would give 0.005 and is raised to
  // 0.0075.
  if (runGun) engine::Time::SetFixedDeltaTime(std::clamp(1.f / runGun->fireRate, 0.0075f, 0.025f));
}

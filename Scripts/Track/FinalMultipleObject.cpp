/*
 * Links a row to its boxes and puts its reward cube on show. Awake finds the boxes and gives each
 * a pointer back to the row, Start creates the displayed cube, and the two remaining methods
 * change how the row looks during the run. The cube kept in cubeIns is the one the final section
 * later stacks as the reward.
 */
#include "Scripts/Track/FinalMultipleObject.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/MeshRenderer.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Track/Obstacle.h"

namespace {
constexpr float kRewardDrop = 1.f;
constexpr float kRewardDropTime = 0.5f;
}  // namespace

// The tag of the first child decides the kind of the whole row, so obstacles and cube boxes are
// not mixed. A list filled beforehand is kept; an empty one is taken from the transform's
// children.
void FinalMultipleObject::Awake() {
  if (childList.empty()) {
    for (engine::Transform* child : transform().children()) childList.emplace_back(&child->gameObject());
  }
  if (childList.empty() || !childList.front()) return;
  if (childList.front()->CompareTag("obstacle")) {
    for (const auto& child : childList) {
      if (Obstacle* obstacle = child ? child->GetComponent<Obstacle>() : nullptr) {
        obstacle->finalMultipleObstacle = this;
        obstacleList.emplace_back(obstacle);
      }
    }
  } else if (childList.front()->CompareTag("cubeSpawner")) {
    for (const auto& child : childList) {
      if (CubeSpawner* box = child ? child->GetComponent<CubeSpawner>() : nullptr) {
        box->finalMultipleObstacle = this;
        box->isFinalCubeSpawner = true;
        cubeSpawnerList.emplace_back(box);
      }
    }
  }
}

// Levels count from 1 and the prefab list from 0, so level 3 shows entry 2. A level outside the
// list leaves cubeIns empty, and the row then gives no cube.
void FinalMultipleObject::Start() {
  GeneralControl* control = GeneralControl::Instance();
  if (control == nullptr || rewardCubeLevel < 1 || rewardCubeLevel > static_cast<int>(control->cubePrefabList.size())) {
    return;
  }
  const Cube* templ = control->cubePrefabList[rewardCubeLevel - 1].get();
  if (templ == nullptr) return;
  engine::Transform* point = cubePoint ? cubePoint.get() : &transform();
  Cube* cube = engine::Instantiate(templ, point->position(), point->rotation(), point);
  cube->transform().SetLocalScale(engine::Vector3::one);
  // A gift stays where it is shown: its start keeps it kinematic and never mergeable.
  cube->isGiftCube = true;
  cube->mergeableOnStart = false;
  engine::Rigidbody* body = cube->body();
  if (body == nullptr) body = cube->gameObject().AddComponent<engine::Rigidbody>();
  body->SetIsKinematic(true);
  cubeIns = cube;
}

// The flag is set before the rewardObject check, so the drop cannot run twice and sink the object
// by another unit.
void FinalMultipleObject::TakenRewardAnim() {
  if (hasTakenReward) return;
  hasTakenReward = true;
  if (!rewardObject) return;
  engine::Transform& t = rewardObject->transform();
  engine::Tweens::MoveY(t, t.position().y - kRewardDrop, kRewardDropTime);
  for (engine::Transform* child : t.children()) {
    if (auto* r = child->gameObject().GetComponent<engine::MeshRenderer>(); r && takenRewardMat) {
      r->SetSharedMaterial(takenRewardMat);
    }
  }
}

void FinalMultipleObject::SetActiveObstacleSpiral(bool active) {
  for (const auto& obstacle : obstacleList) {
    if (obstacle && obstacle->spiralTr) obstacle->spiralTr->gameObject().SetActive(active);
  }
  if (rewardObject) rewardObject->SetActive(active);
}

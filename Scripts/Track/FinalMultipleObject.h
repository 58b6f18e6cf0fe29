#pragma once
// One row of the final section: three boxes (final obstacles or final cube boxes) and the
// reward cube the row gives when it is the furthest row broken.
#include <memory>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"

namespace engine {
class Material;
}
class Cube;
class CubeSpawner;
class Obstacle;

class FinalMultipleObject : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::GameObject>> childList;
  engine::Ref<engine::GameObject> rewardObject;
  int rewardCubeLevel = 1;
  engine::Ref<engine::Transform> cubePoint;
  std::shared_ptr<engine::Material> takenRewardMat;
  std::vector<engine::Ref<Obstacle>> obstacleList;
  std::vector<engine::Ref<CubeSpawner>> cubeSpawnerList;
  engine::Ref<Cube> cubeIns;
  int level = 1;
  bool hasTakenReward = false;

  FinalMultipleObject() = default;
  FinalMultipleObject(const FinalMultipleObject&) = default;
  ~FinalMultipleObject() override = default;

  void TakenRewardAnim();
  void SetActiveObstacleSpiral(bool active);

  void Awake() override;
  void Start() override;
};

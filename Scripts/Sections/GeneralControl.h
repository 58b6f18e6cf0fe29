#pragma once
// The section controller of one level scene: runs the merge, upgrade and runner sections in
// order, owns the player's cube lists, and holds the cube-supply and merge rules.
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Utils/SceneSingleton.h"

namespace engine {
class Camera;
}
class Cube;
class GenericObjectPool;
class Gun;
class GunManager;
class RunObject;

class GeneralControl : public engine::Behaviour, public SceneSingleton<GeneralControl> {
 public:
  enum class SectionType { MergeSection = 0, UpgradeSection = 1, RunSection = 2 };

  static constexpr int StackedCubesPerFrame = 8;
  static constexpr int MergeFieldCubesPerFrame = 8;
  static constexpr int RainbowBombPerFrame = 3;
  // World units the launch point moves per screen width of drag (0.04 x 540).
  static constexpr float kDragUnitsPerScreen = 0.04f * 540.f;
  static constexpr float kDefaultFixedStep = 0.02f;

  std::vector<engine::Ref<Cube>> cubePrefabList;
  engine::Ref<engine::Transform> cubeSpawnPoint;
  engine::Ref<engine::Transform> cubeLimitPoint1;
  engine::Ref<engine::Transform> cubeLimitPoint2;
  engine::Ref<engine::Transform> cameraPoint2;
  engine::Ref<engine::Transform> cameraPoint3;
  engine::Ref<engine::Transform> cameraPoint4;
  engine::Ref<engine::GameObject> goLine;
  engine::Ref<engine::GameObject> mergeUpgradeParentObj;
  engine::Ref<engine::GameObject> runnerParentObj;
  engine::Ref<GunManager> gunManager;
  engine::Ref<RunObject> runObject;
  engine::Ref<Cube> rainbowCubePrefab;
  engine::Ref<Cube> bombCubePrefab;
  // The shared bullet pool the runner's guns fire from.
  engine::Ref<GenericObjectPool> objectPooler;
  SectionType sectionType = SectionType::MergeSection;
  std::vector<engine::Ref<Cube>> cubeListInMergeField;
  std::vector<engine::Ref<Cube>> cubeListStacked;
  std::vector<engine::Ref<Cube>> cubeListRainbow;
  std::vector<engine::Ref<Cube>> cubeListBomb;
  float damagePerSecond = 0.f;
  float minCanOpenCubeLevel2 = 0.f;
  float lastMinCanOpenCubeLevel = 0.f;
  engine::Ref<Gun> runGun;
  int highestOpenedCubeLevel = 0;
  int stackedRainbowCubeCount = 0;
  int stackedBombCubeCount = 0;
  inline static engine::OwnedEvent<GeneralControl> onRunSection;
  inline static engine::OwnedEvent<GeneralControl> onStartRun;
  inline static engine::OwnedEvent<GeneralControl> onMergeSection;
  bool canOpenMinCanOpenedCubeLevelPanel = false;
  bool isActiveInfiniteCubeBoost = false;
  engine::Ref<Cube> currentCubeObj;
  engine::Vector2 firstTouchPoint;
  engine::Vector2 lastTouchPoint;
  float lastTouchPointX = 0.f;
  float moveFactorX = 0.f;
  float swerveAmount = 0.f;
  float swerveSpeed = 1.9f;
  float newCubePanelOpeningTimer = 2.25f;
  float startNewCubePanelOpeningTimer = 2.25f;
  float infiniteCubeBoostTimer = 15.f;
  engine::Ref<engine::Camera> mainCamera;
  int cubeLayer = 0, groundLayer = 0, dropPlaceLayer = 0, adLayer = 0;
  engine::Ref<Cube> keepedCube;
  bool startRun = false;
  bool isClickStartOverUI = false;
  bool canOpenNewCubePanel = false;
  float _cachedCurrentCubeHalfHeight = 0.f;
  // The saved cubes have all been created: until then the lists hold only part of them.
  bool cubesRestored = false;

  GeneralControl() = default;
  GeneralControl(const GeneralControl&) = default;
  ~GeneralControl() override = default;

  bool IsRunnerGameplayActive() const { return sectionType == SectionType::RunSection && startRun; }

  void StackCube(CubeSpawner::CubeType cubeType, Cube* cube);
  void SetActiveInfiniteCubeBoost(bool active);
  void OnInfinitieCubeBoostReadySection();
  void RunnerSection();
  void ShootCube();

  void Merge(Cube* cube1, Cube* cube2, int level);
  void GetNewCube();
  void GetRainbowCube();
  void GetBombCube();
  int GetRandomCubeLevel(bool isCertainValue, float ratio) const;
  int GetRandomCubeLevelForInfiniteBoost() const;
  float GetMinCanOpenCubeLevel();
  void SetSmallestCube();
  void OpenNewCubePanel();
  void ReturnMergeEffectAfterDelay(engine::GameObject* effect, GenericObjectPool* pool, float delay);
  // The highest level lying in the merge field (0 when empty).
  int HighestLevelInMergeField() const;
  // Takes a cube out of the bomb and merge-field lists (a bomb that went off).
  void ForgetCube(Cube* cube);
  // Begins the upgrade section at once (also the U key).
  void UpgradeSection();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  engine::Routine IEGameInit();
  engine::Routine IEFirstSpawnCubes();
  engine::Routine IEMergeSection();
  engine::Routine IEShoot();
  engine::Routine IEUpgradeSection();
  engine::Routine IERunnerSection();
  engine::Routine IEReturnEffect(engine::Ref<engine::GameObject> effect, engine::Ref<GenericObjectPool> pool,
                                 float delay);
  void UpdateMergeSection();
  void UpdateUpgradeSection();
  void UpdateRunSection();
  void UpdateDevelopmentKeys();
  void HoldCube(Cube* cube);
  void PutAwayHeldCube();
  // False when the list is empty (the held cube stays).
  bool HoldSpecialCube(std::vector<engine::Ref<Cube>>& list, const engine::Ref<Cube>& templ);
  void SetSpecialButtonsOff();
  Cube* CreateCube(const Cube& templ, engine::Vector3 position, engine::Quaternion rotation);
  Cube* TemplateOfLevel(int level) const;

  std::vector<engine::Ref<Cube>> _setSmallestCubeAdded;
  std::vector<engine::Ref<Cube>> _setSmallestCubeRemoved;
  bool heldIsBoostCopy_ = false;
  bool upgradeStarted_ = false;
  bool runnerStarted_ = false;
};

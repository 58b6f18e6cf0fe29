#pragma once
// A box on the runner track holding one cube: driving through collects it, shooting a normal
// cube fills stars that upgrade it, a closed box hides it under a shell that must be shot open.
// Boxes also sit inside obstacles and men (dropped when those break) and in the final rows.
#include <array>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"

namespace engine {
class Collider;
class Slider;
class Text;
class TextMesh;
}  // namespace engine
class Cube;
class FinalSection;
class FinalMultipleObject;

class CubeSpawner : public engine::Behaviour {
 public:
  enum class CubeType { NormalCube = 0, RainbowCube = 1, BombCube = 2 };

  static constexpr int InstantiatesPerFrame = 2;
  static constexpr int kMaxStars = 4;
  static constexpr float kMoveX = 4.f;
  static constexpr float kMoveSpeed = 3.8f;
  static constexpr float kDisplayHeight = 2.5f;
  static constexpr float kFinalCubeScale = 0.84f;

  CubeType cubeType = CubeType::NormalCube;
  bool isCertainLevel = false;
  float certainLevelRatio = 0.f;
  bool isClosedCube = false;
  float closingStartRatio = 1.f;
  bool isMoving = false;
  engine::Ref<engine::GameObject> closedBoxPrefab;
  engine::Ref<engine::GameObject> closedBoxFracturedPrefab;
  engine::Ref<engine::GameObject> closedBoxFinalPrefab;
  engine::Ref<engine::GameObject> closedBoxFracturedFinalPrefab;
  engine::Ref<engine::Transform> closedBoxPoint;
  engine::Ref<engine::TextMesh> finalValueText;
  bool isObstacleCubeSpawner = false;
  bool isFinalCubeSpawner = false;
  bool hasCube = false;
  int spawnedCubeLevel = 0;
  float finalValue = 0.f;
  engine::Ref<FinalSection> finalSection;
  engine::Ref<FinalMultipleObject> finalMultipleObstacle;
  int finalIndex = 0;
  engine::Ref<Cube> currentCube;
  engine::Ref<Cube> willSpawnUpgradeCube;
  float damagePerSecond = 0.f;
  float currentTargetValue = 0.f;
  float closedLimitValue = 0.f;
  float closedValue = 0.f;
  std::array<float, kMaxStars> upgradeTargetValues{};
  int upgradeValueIndex = 0;
  int upgradeCapacityCount = 3;
  engine::Ref<engine::GameObject> cubeUpPanelObj;
  engine::Ref<engine::GameObject> closedBoxIns;
  engine::Ref<engine::GameObject> closedBoxBarObj;
  engine::Ref<engine::GameObject> closedBoxFracturedIns;
  engine::Ref<engine::Text> cubeUpText;
  bool canStack = true;
  bool canMakeSoundEffect = true;
  bool canMakeClosedBoxHitEffect = true;
  bool canHitClosedBox = true;
  engine::Ref<engine::Collider> collider;
  engine::Vector3 movePoint1;
  engine::Vector3 movePoint2;
  engine::Vector3 moveTargetPoint;
  engine::Vector3 closedBoxFirsScale;
  engine::Ref<engine::Slider> closedBoxBar;
  std::vector<engine::Ref<Cube>> willSpawnUpgradedCubes;

  CubeSpawner() = default;
  CubeSpawner(const CubeSpawner&) = default;
  ~CubeSpawner() override = default;

  // The star capacity as the store holds it, clamped to what the displays exist for (3 or 4).
  static int ClampedStarCapacity(int storedCount);
  // Damage needed for each of the four stars at damage per second `damage`, for the flags.
  static std::array<float, kMaxStars> UpgradeTargetsFor(float damage, bool easy, bool hard);
  // World height of an object, from what it draws (or its scale when it draws nothing).
  static float WorldHeight(const engine::GameObject& obj);

  void OnHitByBullet(float hitAmount);
  void StackCube();
  void DropFromObstacle(engine::Vector3 dropPoint, engine::Vector3 scale);
  void UpdateCubeUpObj(bool isFirstSpawnCubeUpObj);
  void SpawnCube(int levelSpawn, bool hasReadyCube, int readyCubeIndex);
  void BreakClosedBox();
  void DestroyMe();
  void ComputeUpgradeTargetValues();
  void SetFinalValue(float value);

  void Start() override;
  void Update() override;

 private:
  engine::Routine IEDeferredStart();
  engine::Routine IEBreakClosedBox();
  engine::Routine IEUnlockSound();
  engine::Routine IEClosedBoxHitEffect();
  void UpgradeCube();
  void StartBreaking();
  void PlaceDisplays();
  engine::GameObject* CreateShell(const engine::GameObject* templ);
  Cube* CubeTemplateOfLevel(int level) const;

  bool breakStarted_ = false;
};

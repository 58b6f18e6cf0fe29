#pragma once
// A chest between two final rows: bullets count its number down and fly on; below 1 it opens,
// holding the run while its cubes jump out and join the player's cubes. Driving into a closed
// chest ends the run.
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"

namespace engine {
class Animator;
class BoxCollider;
class TextMesh;
}  // namespace engine
class Cube;
class FinalSection;
class MainCamera;
class RunObject;

class Chest : public engine::Behaviour {
 public:
  static constexpr float kPulseGrowth = 0.2f;
  static constexpr float kPulseHalfTime = 0.1f;
  static constexpr float kSlideDistance = 8.f;
  static constexpr float kSlideTime = 0.25f;
  static constexpr float kLidTime = 1.9f;
  static constexpr float kGiftSpacing = 3.f;
  static constexpr float kGiftLandAhead = 7.f;
  static constexpr float kGiftJumpPower = 8.f;
  static constexpr float kGiftJumpTime = 0.75f;
  static constexpr float kGiftGrowTime = 0.3f;
  static constexpr float kGiftGrowth = 1.25f;
  static constexpr float kBetweenGifts = 0.4f;
  static constexpr float kAfterGifts = 2.2f;
  static constexpr float kAfterStack = 0.35f;
  static constexpr float kCameraMoveTime = 0.5f;

  int openLevel = 1;
  std::vector<int> giftNormalCubesLevel;
  int giftRainbowCubeCount = 0;
  int giftBombCubeCount = 0;
  engine::Ref<engine::GameObject> chestObj;
  engine::Ref<engine::TextMesh> valueText;
  engine::Ref<engine::Transform> cameraPoint;
  engine::Ref<engine::Animator> chestAnimator;
  engine::Ref<FinalSection> finalSection;
  float value = 0.f;
  engine::Vector3 firstScaleBeforeHit;
  bool canMakeHitEffect = true;
  bool hasSpawnedGifts = false;
  engine::Ref<engine::BoxCollider> collider;
  engine::Ref<MainCamera> mainCamera;
  engine::Ref<RunObject> runObject;
  std::vector<engine::Ref<Cube>> allGifts;

  Chest() = default;
  Chest(const Chest&) = default;
  ~Chest() override = default;

  // A bullet's damage; the bullet flies on.
  void OnHitChest(float damageAmount);
  void SetValue(float value1);
  // The opening has begun (it begins once, whatever hits come after).
  bool isOpening() const { return opening_; }

  void Start() override;
  void OnDestroy() override;

 private:
  void ShowValue();
  void Pulse();
  void SpawnGifts();
  void StackGifts();
  engine::Routine IEUnlockHitEffect();
  engine::Routine IEOpenChest();

  bool opening_ = false;
  // This chest holds the runner (released once, also when the chest goes early).
  bool holdsRun_ = false;
};

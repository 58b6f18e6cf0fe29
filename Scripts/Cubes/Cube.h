#pragma once
// The numbered cube: level n shows 2^n on its faces. Merges on contact with a cube of its level
// (a rainbow cube with any normal cube), jumps towards a partner after a merge, can be carried
// onto an upgrade field, and as a bomb throws the cubes around it two seconds after its shot.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"

namespace engine {
class AudioSource;
class Collider;
class Feedback;
class Material;
class ParticleSystem;
class Rigidbody;
class TextMesh;
}  // namespace engine
class UpgradeField;

class Cube : public engine::Behaviour {
 public:
  enum class DropPlaceType { MergeField = 0, UpgradeField = 1, Ground = 2 };

  static constexpr int OverlapSphereBufferSize = 64;
  static constexpr float kShotSpeed = 45.f;
  static constexpr float kCarryHeight = 2.5f;
  static constexpr float kBombRadius = 5.f;

  DropPlaceType dropPlaceType = DropPlaceType::MergeField;
  int level = 1;
  bool isRunCube = false;
  bool isRainbowCube = false;
  bool isBombCube = false;
  bool isMergeable = false;
  bool isNewMergedCube = false;
  bool isGiftCube = false;
  // Cleared for a cube made outside the merge section, which must not merge once it starts.
  bool mergeableOnStart = true;
  engine::Ref<UpgradeField> usedUpgradeField;
  int mergeComboIndex = 0;
  std::vector<std::string> cubeTextList;
  bool hasMergeableCubeNearby = false;
  engine::Ref<Cube> mergeableCubeNearby;
  bool canMakeHitEffect = true;
  // True from the start (and set again when the cube starts), so a bomb shot before its
  // first frame still counts down.
  bool isBombVersion2 = true;
  float jumpTime = 0.f;
  float jumpSpeedX = 0.f, jumpSpeedY = 0.f, jumpSpeedZ = 0.f;
  engine::Vector3 firstScale;
  engine::Vector3 firstScaleBeforeHit;
  engine::Vector3 firstKeepPoint;
  std::vector<engine::Ref<engine::TextMesh>> cubeTexts;
  float jumpFieldRadius = 4.75f;
  engine::Ref<engine::AudioSource> mergeAudio;
  engine::Ref<engine::ParticleSystem> bombEffect;
  engine::Ref<engine::Feedback> bombFeedback;
  int cubeLayer = 0;
  std::shared_ptr<engine::Material> mat;

  Cube();
  Cube(const Cube& other);
  ~Cube() override;

  engine::Rigidbody* body() const;
  engine::Collider* cubeCollider() const;
  engine::Color color() const;

  void Jump();
  void MergeSound();
  void Go();
  void OnNewMerged();
  void KeepForUpgrade();
  void MoveForUpgrade(engine::Vector3 point);
  void DropCube(DropPlaceType place, UpgradeField* field, engine::Vector3 point);
  void ReturnFirstKeepPoint();
  void OnHitByBullet();
  void DestroyMe();

  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Routine IEMergeAnimation();
  engine::Routine IEComboMaker();
  engine::Routine IEResetMergeComboIndex();
  engine::Routine IEBombExplosion();
  engine::Routine IEHitEffect();
  void PulseScale(engine::Vector3 from, float grow, float halfTime);
  void ShowLabels();

  std::array<engine::Collider*, OverlapSphereBufferSize> overlapSphereBuffer_{};
};

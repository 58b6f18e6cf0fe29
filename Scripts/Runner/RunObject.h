#pragma once
// The runner: carries the guns down the track under the player's steering, reacts to what it
// drives into (gates, boxes, obstacles, men, speed rays, chests, the finish line and the final
// rows), is pushed back with a fire-rate penalty by what is solid, and ends the run, once.
#include <array>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"
#include "Scripts/Utils/SceneSingleton.h"

namespace engine {
class BoxCollider;
class Collider;
}  // namespace engine
class Gate;
class Gun;

class RunObject : public engine::Behaviour, public SceneSingleton<RunObject> {
 public:
  static constexpr float kGunSpacing = 0.75f;
  static constexpr float kColliderWidthPerGun = 2.25f;
  static constexpr int OverlapBufferSize = 16;
  static constexpr float kGreenRaySpeedFactor = 1.8f;
  static constexpr float kRedRaySpeedFactor = 0.6f;
  static constexpr float kMoveBackSeconds = 0.4f;
  static constexpr float kPushBackFireRateFactor = 0.9f;

  engine::Ref<engine::Transform> limitPoint1;
  engine::Ref<engine::Transform> limitPoint2;
  engine::Ref<engine::Transform> doublePointsTr;
  engine::Ref<engine::Transform> cameraPoint5;
  engine::Ref<engine::Transform> cameraPoint6;
  std::vector<engine::Ref<Gun>> guns;
  bool hasDoubleGun = false;
  bool canMove = true;
  bool isMovingBack = false;
  bool inSpeedRay = false;
  // The gate last driven into (its wall may still stand).
  engine::Ref<Gate> triggeredGate;
  engine::Ref<engine::BoxCollider> collider;
  engine::Vector3 moveVector;
  float moveBackSpeed = -22.f;
  float speedFactor = 1.f;
  std::vector<engine::Ref<engine::GameObject>> hittedObjects;
  std::array<engine::Collider*, OverlapBufferSize> overlapCapsuleBuffer{};
  int overlapThrottleFrame = 0;

  RunObject() = default;
  RunObject(const RunObject&) = default;
  ~RunObject() override = default;

  // The step of the coming frames: x sideways as given; z forward, scaled by the speed ray
  // or replaced by the push-back speed.
  void Move(engine::Vector3 moveVector1);
  void GunsFireEnabled(bool active);
  void SetGunCount(int gunCount1, bool inStart);
  void DoubleGun(bool inStart);
  // Push back from `obstacle` unless it has pushed the runner back before.
  void OnHitObstacle(engine::GameObject& obstacle);
  // The run has ended (whatever ended it); nothing ends it a second time.
  bool runEnded() const { return runEnded_; }
  // Stops the runner and its guns while something (a chest opening) holds the run. Holds
  // nest: the run goes on when the last one is released, and never once the run has ended.
  void PauseRun();
  void ResumeRun();
  int pauseCount() const { return pauseCount_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  void OnContact(engine::Collider& other);
  // A standing wall pushes back; otherwise the gate's effect, and the gate goes.
  void PassGate(Gate& gate, engine::Collider& gateCollider);
  void ApplyGate(Gate& gate);
  void ProbeSpeedRays();
  void PlacePenaltyText();
  // Starts the end-of-run routine unless the run has already ended.
  void EndRun(bool isFinalBestReward);
  // A closed final box ends the run at once, without the camera sequence.
  void EndRunAtClosedFinalBox(engine::Collider& boxCollider);
  engine::Routine IEMoveBack();
  engine::Routine IEGameEnd(bool isFinalBestReward);

  bool runEnded_ = false;
  int pauseCount_ = 0;
};

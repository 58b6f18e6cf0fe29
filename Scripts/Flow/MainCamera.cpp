/*
 * Moves the camera in two phases: SetFollowObject parents it to the target and tweens it to local
 * zero, then the completion callback detaches it and Update takes over. isFollow separates the
 * phases, so tween and Update never both set the position.
 */
#include "Scripts/Flow/MainCamera.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"

void MainCamera::Awake() { Claim(); }

void MainCamera::OnDestroy() { Release(); }

void MainCamera::SetFollowObject(engine::Transform* followTr, float startSetPosTime) {
  isFollow = false;
  followObject = followTr;
  engine::Transform& tr = transform();
  // As a child the camera glides towards a point that may itself be moving.
  tr.SetParent(followTr);
  engine::Tweens::Kill(tr);
  const engine::TweenHandle turn = engine::Tweens::LocalRotate(tr, engine::Vector3::zero, startSetPosTime).handle();
  engine::Tweens::LocalMove(tr, engine::Vector3::zero, startSetPosTime)
      .OnComplete([self = engine::Ref<MainCamera>(this), turn] {
        if (!self) return;
        // The turn ends in this same frame, maybe stepped after this move: its last step
        // would land on the let-go camera as a world rotation of zero.
        turn.Kill();
        engine::Transform& t = self->transform();
        // Zeroed while still parented, when local zero means exactly on the camera point.
        t.SetLocalPosition(engine::Vector3::zero);
        t.SetLocalRotation(engine::Quaternion::identity);
        self->isFollow = true;
        t.SetParent(nullptr);
      });
}

void MainCamera::Update() {
  if (!followObject || !isFollow) return;
  engine::Transform& tr = transform();
  const engine::Vector3 current = tr.position();
  const engine::Vector3 target = followObject->position();
  // A 0.02 s frame covers 7% of the x gap; the clamp stops a long frame from overshooting.
  const float t = engine::Mathf::Clamp(engine::Time::deltaTime() * kFollowSharpness, 0.f, 1.f);
  tr.SetPosition({current.x + (target.x - current.x) * t, target.y, target.z});
}

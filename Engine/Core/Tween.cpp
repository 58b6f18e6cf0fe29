/*
 * Builds and configures tweens and holds the easing curves; TweenPool steps them. The factories in
 * Tweens take a slot from the current pool, fill in the end value and return the tween for
 * chaining. The start value isn't read here but when the pool first runs the tween, so the setters
 * may still change how it begins. Creating a tween requires a running engine and throws without
 * one, while killing and querying then do nothing or answer zero or false.
 */
#include "Engine/Core/Tween.h"

#include <cmath>
#include <stdexcept>

#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/TweenPool.h"

namespace engine {
namespace {
constexpr float kBack = 1.70158f;

// Four parabolas with the same curvature, each shifted to its own low point. The first rises from
// 0 to 1 at t = 1/2.75; the next ones dip to 0.75, 0.9375 and 0.984375, and the last climbs back
// to exactly 1 at t = 1.
float BounceOut(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1.f / d) return n * t * t;
  if (t < 2.f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

TweenPool& Pool() {
  TweenPool* p = TweenPool::Current();
  if (!p) throw std::logic_error("tweens need a running engine");
  return *p;
}

// Records the GameObject as owner, so that killing by the GameObject finds the tweens of its
// Transform.
Tween& MakeTransformTween(Tween::Kind kind, Transform& t, float duration) {
  return Pool().Create(kind, t, &t.gameObject(), duration);
}
}  // namespace

float EvaluateEase(Ease ease, float t) {
  t = Mathf::Clamp01(t);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      float u = t - 1.f;
      return u * u * u + 1.f;
    }
    case Ease::InOutCubic:
      return t < 0.5f ? 4.f * t * t * t : 1.f - std::pow(-2.f * t + 2.f, 3.f) / 2.f;
    case Ease::InSine: return 1.f - std::cos(t * Mathf::PI / 2.f);
    case Ease::OutSine: return std::sin(t * Mathf::PI / 2.f);
    case Ease::InOutSine: return -(std::cos(Mathf::PI * t) - 1.f) / 2.f;
    case Ease::InBack: return t * t * ((kBack + 1.f) * t - kBack);
    // Leaves [0, 1] on purpose: at t = 0.5, u is -0.5 and the result about 1.088. Whoever blends
    // with it must not clamp.
    case Ease::OutBack: {
      float u = t - 1.f;
      return u * u * ((kBack + 1.f) * u + kBack) + 1.f;
    }
    case Ease::InOutBack: {
      const float s = kBack * 1.525f;
      float u = t * 2.f;
      if (u < 1.f) return 0.5f * (u * u * ((s + 1.f) * u - s));
      u -= 2.f;
      return 0.5f * (u * u * ((s + 1.f) * u + s) + 2.f);
    }
    // The power alone gives 2^-10, about 0.001, at t = 0, which would show as a small jump.
    // OutExpo pins its end likewise, and the pool needs exactly 1 there to choose the exact end
    // rotation.
    case Ease::InExpo: return t == 0.f ? 0.f : std::pow(2.f, 10.f * (t - 1.f));
    case Ease::OutExpo: return t == 1.f ? 1.f : 1.f - std::pow(2.f, -10.f * t);
    case Ease::OutBounce: return BounceOut(t);
  }
  return t;
}

bool TweenHandle::IsActive() const {
  TweenPool* p = TweenPool::Current();
  return p && p->Resolve(*this) != nullptr;
}

void TweenHandle::Kill(bool complete) const {
  if (TweenPool* p = TweenPool::Current()) {
    if (Tween* t = p->Resolve(*this)) p->Kill(*t, complete);
  }
}

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}
// Counted on the tween's own clock, so with SetUpdate(true) it also runs down while the time scale
// is 0.
Tween& Tween::SetDelay(float seconds) {
  delay_ = seconds > 0.f ? seconds : 0.f;
  return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) {
  unscaled_ = unscaledTime;
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
  onComplete_ = std::move(callback);
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  // The pool finishes a tween only for positive counts, so any negative one loops forever. A Yoyo
  // tween with an even count ends at its start value.
  loops_ = loops == 0 ? 1 : loops;
  loopType_ = type;
  return *this;
}
void Tween::Kill(bool complete) {
  // An ended tween's slot can be taken by a new tween, which this reference would then reach. Keep
  // a handle() instead: its generation tells the two apart.
  if (!active_) return;
  if (TweenPool* p = TweenPool::Current()) p->Kill(*this, complete);
}

Tween& Tweens::VectorTween(Tween::Kind kind, Transform& t, Vector3 to, int axis, float duration) {
  Tween& tw = MakeTransformTween(kind, t, duration);
  tw.to_ = to;
  tw.axis_ = static_cast<std::int8_t>(axis);
  return tw;
}
// The other components of v are never used: the pool re-reads them from the transform at each step
// and writes them back. That lets MoveX and MoveY run together on one transform.
Tween& Tweens::AxisTween(Tween::Kind kind, Transform& t, int axis, float to, float duration) {
  Vector3 v;
  v[axis] = to;
  return VectorTween(kind, t, v, axis, duration);
}

Tween& Tweens::Move(Transform& t, Vector3 to, float duration) {
  return VectorTween(Tween::Kind::Position, t, to, -1, duration);
}
Tween& Tweens::MoveX(Transform& t, float to, float duration) {
  return AxisTween(Tween::Kind::Position, t, 0, to, duration);
}
Tween& Tweens::MoveY(Transform& t, float to, float duration) {
  return AxisTween(Tween::Kind::Position, t, 1, to, duration);
}
Tween& Tweens::MoveZ(Transform& t, float to, float duration) {
  return AxisTween(Tween::Kind::Position, t, 2, to, duration);
}
Tween& Tweens::LocalMove(Transform& t, Vector3 to, float duration) {
  return VectorTween(Tween::Kind::LocalPosition, t, to, -1, duration);
}
Tween& Tweens::LocalMoveX(Transform& t, float to, float duration) {
  return AxisTween(Tween::Kind::LocalPosition, t, 0, to, duration);
}
Tween& Tweens::LocalMoveY(Transform& t, float to, float duration) {
  return AxisTween(Tween::Kind::LocalPosition, t, 1, to, duration);
}
Tween& Tweens::LocalMoveZ(Transform& t, float to, float duration) {
  return AxisTween(Tween::Kind::LocalPosition, t, 2, to, duration);
}
// Keeps the target twice: the angles give the path, the quaternion the exact final pose. From 350
// to 10 degrees the pool blends 350 to 370, then sets the rotation for 10 at the end.
Tween& Tweens::Rotate(Transform& t, Vector3 euler, float duration) {
  Tween& tw = MakeTransformTween(Tween::Kind::Rotation, t, duration);
  tw.eulerTo_ = euler;
  tw.qTo_ = Quaternion::Euler(euler);
  return tw;
}
Tween& Tweens::LocalRotate(Transform& t, Vector3 euler, float duration) {
  Tween& tw = MakeTransformTween(Tween::Kind::LocalRotation, t, duration);
  tw.eulerTo_ = euler;
  tw.qTo_ = Quaternion::Euler(euler);
  return tw;
}
Tween& Tweens::Scale(Transform& t, Vector3 to, float duration) {
  return VectorTween(Tween::Kind::Scale, t, to, -1, duration);
}
Tween& Tweens::Scale(Transform& t, float uniform, float duration) {
  return Scale(t, Vector3{uniform, uniform, uniform}, duration);
}
Tween& Tweens::ScaleX(Transform& t, float to, float duration) {
  return AxisTween(Tween::Kind::Scale, t, 0, to, duration);
}
Tween& Tweens::ScaleY(Transform& t, float to, float duration) {
  return AxisTween(Tween::Kind::Scale, t, 1, to, duration);
}
Tween& Tweens::ScaleZ(Transform& t, float to, float duration) {
  return AxisTween(Tween::Kind::Scale, t, 2, to, duration);
}
Tween& Tweens::Jump(Transform& t, Vector3 end, float jumpPower, int numJumps, float duration) {
  Tween& tw = VectorTween(Tween::Kind::Jump, t, end, -1, duration);
  tw.jumpPower_ = jumpPower;
  tw.numJumps_ = numJumps < 1 ? 1 : numJumps;
  return tw;
}
Tween& Tweens::LocalJump(Transform& t, Vector3 end, float jumpPower, int numJumps,
                         float duration) {
  Tween& tw = Jump(t, end, jumpPower, numJumps, duration);
  // Changing the kind afterwards works because creation reads nothing from the transform; the pool
  // picks world or local position by kind at the first step.
  tw.kind_ = Tween::Kind::LocalJump;
  return tw;
}
Tween& Tweens::To(Object& target, std::function<float()> getter,
                  std::function<void(float)> setter, float endValue, float duration) {
  // Transform isn't a Component, hence the two casts. For other objects the owner stays null and
  // the tween is found only through the target itself.
  const Object* owner = nullptr;
  if (auto* c = dynamic_cast<Component*>(&target)) owner = &c->gameObject();
  if (auto* tr = dynamic_cast<Transform*>(&target)) owner = &tr->gameObject();
  Tween& tw = Pool().Create(Tween::Kind::Float, target, owner, duration);
  // Runs once, at the first step after the delay; without a getter the tween starts from 0. The
  // pool checks only that the target still exists, so whatever else these functions capture must
  // live as long as the tween.
  tw.getter_ = std::move(getter);
  tw.setter_ = std::move(setter);
  tw.fTo_ = endValue;
  return tw;
}

int Tweens::Kill(Object& target, bool complete) {
  TweenPool* p = TweenPool::Current();
  return p ? p->KillTarget(target.id(), complete) : 0;
}
// Releases the tweens where they stand: no jump to the end and no OnComplete.
void Tweens::KillAll() {
  if (TweenPool* p = TweenPool::Current()) p->KillAll();
}
int Tweens::Count() {
  TweenPool* p = TweenPool::Current();
  return p ? p->Count() : 0;
}
// Also true while a tween is still waiting out its delay.
bool Tweens::IsTweening(const Object& target) {
  TweenPool* p = TweenPool::Current();
  return p && p->IsTweening(target.id());
}

}  // namespace engine

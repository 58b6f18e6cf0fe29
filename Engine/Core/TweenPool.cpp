#include "Engine/Core/TweenPool.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Engine/Core/FrameLag.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/ObjectRegistry.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"

namespace engine {
namespace {
void LogTweenException(const char* where) {
  Log::Error(std::string("Exception in a tween's ") + where + ": " + CurrentExceptionMessage());
}

bool IsTransformKind(Tween::Kind k) { return k != Tween::Kind::Float; }

// The turn from `from` (0..360 per axis) to the target angles, the shorter way round on
// each axis. A half turn keeps the sign it was asked with: a target past 360 is first
// brought under it, but 360 itself is not, so 180 -> 360 turns on instead of back. The
// slack keeps an angle read back as 180.00001 from flipping the direction.
Vector3 EulerTurn(Vector3 from, Vector3 target) {
  constexpr float kSlack = 1e-3f;
  Vector3 turn;
  for (int i = 0; i < 3; ++i) {
    float end = target[i] > 360.f ? std::fmod(target[i], 360.f) : target[i];
    float d = end - from[i];
    if (d > 180.f + kSlack) {
      d -= 360.f;
    } else if (d < -180.f - kSlack) {
      d += 360.f;
    }
    turn[i] = d;
  }
  return turn;
}
}  // namespace

TweenPool::TweenPool() : previous_(current_), tweens_(256) {
  chained_.reserve(64);
  current_ = this;
}

TweenPool::~TweenPool() {
  if (current_ == this) current_ = previous_;
}

Tween& TweenPool::Create(Tween::Kind kind, Object& target, const Object* owner, float duration) {
  const SlotKey key = tweens_.Acquire();
  Tween& t = tweens_[key.index];
  t = Tween();
  t.index_ = key.index;
  t.generation_ = key.generation;
  t.active_ = true;
  t.kind_ = kind;
  t.target_ = target.id();
  t.owner_ = owner ? owner->id() : ObjectId{};
  t.targetObject_ = &target;
  t.duration_ = duration > 0.f ? duration : 0.f;
  t.createdFrame_ = Time::frameCount();
  if (const FrameLag* lag = CurrentFrameLag()) {
    // Started by a handler of something that happened before the frame's end.
    t.chained_ = true;
    t.lag_ = *lag;
    chained_.push_back(t.handle());
  }
  return t;
}

Tween* TweenPool::Resolve(TweenHandle handle) {
  return tweens_.Find({handle.index, handle.generation});
}

bool TweenPool::IsTweening(ObjectId id) const {
  for (std::uint32_t i = 0; i < tweens_.slotCount(); ++i) {
    const Tween& t = tweens_[i];
    if (t.active_ && (t.target_ == id || t.owner_ == id)) return true;
  }
  return false;
}

void TweenPool::Capture(Tween& t) {
  if (IsTransformKind(t.kind_)) {
    auto& tr = static_cast<Transform&>(*t.targetObject_);
    switch (t.kind_) {
      case Tween::Kind::Position:
      case Tween::Kind::Jump: t.from_ = tr.position(); break;
      case Tween::Kind::LocalPosition:
      case Tween::Kind::LocalJump: t.from_ = tr.localPosition(); break;
      case Tween::Kind::Scale: t.from_ = tr.localScale(); break;
      case Tween::Kind::Rotation:
      case Tween::Kind::LocalRotation:
        t.qFrom_ = t.kind_ == Tween::Kind::Rotation ? tr.rotation() : tr.localRotation();
        t.from_ = t.qFrom_.eulerAngles();
        t.to_ = t.from_ + EulerTurn(t.from_, t.eulerTo_);
        break;
      default: break;
    }
  } else if (t.getter_) {
    t.fFrom_ = t.getter_();
  }
}

void TweenPool::Apply(Tween& t, float progress) {
  const float e = EvaluateEase(t.ease_, progress);
  if (t.kind_ == Tween::Kind::Float) {
    if (t.setter_) t.setter_(t.fFrom_ + (t.fTo_ - t.fFrom_) * e);
    return;
  }
  auto& tr = static_cast<Transform&>(*t.targetObject_);
  auto blend = [&](Vector3 current) {
    if (t.axis_ < 0) return Vector3::LerpUnclamped(t.from_, t.to_, e);
    current[t.axis_] = t.from_[t.axis_] + (t.to_[t.axis_] - t.from_[t.axis_]) * e;
    return current;
  };
  switch (t.kind_) {
    case Tween::Kind::Position: tr.SetPosition(blend(tr.position())); break;
    case Tween::Kind::LocalPosition: tr.SetLocalPosition(blend(tr.localPosition())); break;
    case Tween::Kind::Scale: tr.SetLocalScale(blend(tr.localScale())); break;
    case Tween::Kind::Rotation:
    case Tween::Kind::LocalRotation: {
      // The exact end rotation at the end, not its 360-degree alias.
      const Quaternion q = e == 1.f ? t.qTo_ : Quaternion::Euler(Vector3::LerpUnclamped(t.from_, t.to_, e));
      if (t.kind_ == Tween::Kind::Rotation) {
        tr.SetRotation(q);
      } else {
        tr.SetLocalRotation(q);
      }
      break;
    }
    case Tween::Kind::Jump:
    case Tween::Kind::LocalJump: {
      Vector3 p = Vector3::LerpUnclamped(t.from_, t.to_, e);
      // Each hop is a parabola over its share of the (linear) time.
      float hops = progress * static_cast<float>(t.numJumps_);
      float f = progress >= 1.f ? 0.f : hops - std::floor(hops);
      p.y += t.jumpPower_ * 4.f * f * (1.f - f);
      if (t.kind_ == Tween::Kind::Jump) {
        tr.SetPosition(p);
      } else {
        tr.SetLocalPosition(p);
      }
      break;
    }
    default: break;
  }
}

void TweenPool::Release(Tween& t) {
  if (!t.active_) return;
  t.active_ = false;
  t.getter_ = nullptr;
  t.setter_ = nullptr;
  t.onComplete_ = nullptr;
  t.targetObject_ = nullptr;
  tweens_.Release(t.index_);
}

void TweenPool::Complete(Tween& t, const FrameLag* lag) {
  std::function<void()> callback = std::move(t.onComplete_);
  Release(t);
  if (!callback) return;
  try {
    if (lag) {
      FrameLagScope scope(*lag);
      callback();
    } else {
      callback();
    }
  } catch (...) {
    LogTweenException("OnComplete");
  }
}

void TweenPool::Step(float scaledDelta, float unscaledDelta, std::int64_t frame) {
  frame_ = {scaledDelta, unscaledDelta};
  tweens_.HoldReuse();
  // Tweens started by a routine whose wait ended before the frame's end get the rest of it.
  AdvanceChained();
  // Tweens created by callbacks in this pass wait for the next frame, but for those
  // chained from a completion, which AdvanceChained has already moved on.
  const std::size_t n = tweens_.slotCount();
  for (std::uint32_t i = 0; i < n; ++i) {
    Tween& t = tweens_[i];
    if (!t.active_ || t.createdFrame_ >= frame) continue;
    Advance(t, scaledDelta, unscaledDelta);
  }
  tweens_.ResumeReuse();
}

void TweenPool::Advance(Tween& t, double scaledDelta, double unscaledDelta) {
  const ObjectRegistry* reg = ObjectRegistry::Current();
  if (!reg || reg->Resolve(t.target_) != t.targetObject_) {
    Release(t);  // the target is gone: end silently
    return;
  }
  const double delta = t.unscaled_ ? unscaledDelta : scaledDelta;
  t.elapsed_ += delta;
  if (t.elapsed_ < t.delay_) return;
  FrameLag lag;
  try {
    if (!t.started_) {
      t.started_ = true;
      Capture(t);
    }
    const double play = t.elapsed_ - t.delay_;
    bool finished = false;
    float progress = 1.f;
    double overshoot = 0.0;  // how far past its end the tween got this frame
    if (t.duration_ > 0.f) {
      const double loopIndex = std::floor(play / t.duration_);
      if (t.loops_ > 0 && loopIndex >= t.loops_) {
        finished = true;
        overshoot = play - static_cast<double>(t.loops_) * t.duration_;
        const bool backwards = t.loopType_ == LoopType::Yoyo && t.loops_ % 2 == 0;
        progress = backwards ? 0.f : 1.f;
      } else {
        progress = static_cast<float>((play - loopIndex * t.duration_) / t.duration_);
        if (t.loopType_ == LoopType::Yoyo && static_cast<long long>(loopIndex) % 2 == 1) {
          progress = 1.f - progress;
        }
      }
    } else {
      finished = true;
      overshoot = play;
    }
    Apply(t, progress);
    if (!finished) return;
    lag = ToFrameLag(std::clamp(overshoot, 0.0, delta), t.unscaled_);
  } catch (...) {
    LogTweenException("update");
    Release(t);
    return;
  }
  Complete(t, &lag);
  AdvanceChained();
}

FrameLag TweenPool::ToFrameLag(double span, bool unscaled) const {
  // The other clock's share of the same part of the frame.
  const double from = unscaled ? frame_.unscaled : frame_.scaled;
  const double to = unscaled ? frame_.scaled : frame_.unscaled;
  const double other = from > 0.0 ? span * to / from : 0.0;
  return unscaled ? FrameLag{other, span} : FrameLag{span, other};
}

void TweenPool::AdvanceChained() {
  // A chain of zero-length tweens that keeps making more would never end the frame.
  constexpr int kMaxChainDepth = 32;
  if (chainDepth_ >= kMaxChainDepth) {
    for (TweenHandle h : chained_) {
      if (Tween* t = Resolve(h)) t->chained_ = false;  // starts with the next frame
    }
    chained_.clear();
    return;
  }
  ++chainDepth_;
  while (!chained_.empty()) {
    const TweenHandle h = chained_.back();
    chained_.pop_back();
    Tween* t = Resolve(h);
    if (!t || !t->chained_) continue;
    t->chained_ = false;
    Advance(*t, t->lag_.scaled, t->lag_.unscaled);
  }
  --chainDepth_;
}

void TweenPool::Kill(Tween& t, bool complete) {
  if (!t.active_) return;
  const ObjectRegistry* reg = ObjectRegistry::Current();
  const bool targetAlive = reg && reg->Resolve(t.target_) == t.targetObject_;
  if (!complete || !targetAlive) {
    Release(t);
    return;
  }
  try {
    if (!t.started_) {
      t.started_ = true;
      Capture(t);
    }
    const bool backwards = t.loopType_ == LoopType::Yoyo && t.loops_ > 0 && t.loops_ % 2 == 0;
    Apply(t, backwards ? 0.f : 1.f);
  } catch (...) {
    LogTweenException("update");
    Release(t);
    return;
  }
  Complete(t, CurrentFrameLag());
}

int TweenPool::KillTarget(ObjectId id, bool complete) {
  int n = 0;
  // Index loop: a completion callback may add tweens.
  for (std::uint32_t i = 0; i < tweens_.slotCount(); ++i) {
    Tween& t = tweens_[i];
    if (t.active_ && (t.target_ == id || t.owner_ == id)) {
      Kill(t, complete);
      ++n;
    }
  }
  return n;
}

void TweenPool::PurgeDead() {
  const ObjectRegistry* reg = ObjectRegistry::Current();
  for (std::uint32_t i = 0; i < tweens_.slotCount(); ++i) {
    Tween& t = tweens_[i];
    if (t.active_ && (!reg || reg->Resolve(t.target_) != t.targetObject_)) Release(t);
  }
}

void TweenPool::KillAll() {
  for (std::uint32_t i = 0; i < tweens_.slotCount(); ++i) Release(tweens_[i]);
}

}  // namespace engine

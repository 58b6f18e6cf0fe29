#pragma once
// The engine's tween records: created by Tweens::..., stepped once per frame, reused
// after they end. Records never move, so a Tween& stays valid memory.
#include <cstdint>
#include <vector>

#include "Engine/Core/FrameLag.h"
#include "Engine/Core/SlotMap.h"
#include "Engine/Core/Tween.h"

namespace engine {

class TweenPool {
 public:
  TweenPool();
  ~TweenPool();
  TweenPool(const TweenPool&) = delete;
  TweenPool& operator=(const TweenPool&) = delete;

  static TweenPool* Current() { return current_; }

  Tween& Create(Tween::Kind kind, Object& target, const Object* owner, float duration);
  // Advances every tween created before this frame.
  void Step(float scaledDelta, float unscaledDelta, std::int64_t frame);

  void Kill(Tween& tween, bool complete);
  int KillTarget(ObjectId id, bool complete);
  void KillAll();
  // Ends (silently) every tween whose target is gone, now rather than at the next step.
  void PurgeDead();
  int Count() const { return static_cast<int>(tweens_.liveCount()); }
  bool IsTweening(ObjectId id) const;
  Tween* Resolve(TweenHandle handle);

 private:
  void Capture(Tween& t);
  void Apply(Tween& t, float progress);
  // Calls the completion callback inside `lag`, when given.
  void Complete(Tween& t, const FrameLag* lag);
  void Release(Tween& t);
  void Advance(Tween& t, double scaledDelta, double unscaledDelta);
  // Moves on the tweens that a completion (or a routine) started part-way through the
  // frame by the rest of it.
  void AdvanceChained();
  // `span` of the frame in the tween's clock, in both clocks.
  FrameLag ToFrameLag(double span, bool unscaled) const;

  static inline TweenPool* current_ = nullptr;
  TweenPool* previous_ = nullptr;
  SlotMap<Tween> tweens_;
  std::vector<TweenHandle> chained_;
  int chainDepth_ = 0;
  FrameLag frame_;  // this frame's deltas
};

}  // namespace engine

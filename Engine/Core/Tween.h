#pragma once
// Tweens in the style of the tweening library the game was written for: Tweens::Move(...)
// answers a Tween to configure by chaining (SetEase, SetDelay, OnComplete, ...). Tweens
// live in a pool of the engine, are stepped once per frame after the routines, start from
// the target's value when they first run (after the delay), and end silently when their
// target is destroyed.
#include <cstdint>
#include <functional>

#include "Engine/Core/FrameLag.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

namespace engine {

template <class T>
class SlotMap;

enum class Ease : std::uint8_t {
  Linear,
  InQuad,
  OutQuad,  // the default
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InOutBack,
  InExpo,
  OutExpo,
  OutBounce,
};

// The eased progress for t in [0, 1]; back eases use the usual overshoot 1.70158.
float EvaluateEase(Ease ease, float t);

enum class LoopType : std::uint8_t { Restart, Yoyo };

// Names a tween beyond the chaining expression; stale once the tween has ended.
struct TweenHandle {
  std::uint32_t index = UINT32_MAX;
  std::uint32_t generation = 0;

  bool IsActive() const;
  void Kill(bool complete = false) const;
};

class Tween {
 public:
  enum class Kind : std::uint8_t {
    Position, LocalPosition, Rotation, LocalRotation, Scale, Jump, LocalJump, Float
  };

  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  // True: advance in unscaled time (runs while the game is paused with time scale 0).
  Tween& SetUpdate(bool unscaledTime);
  // Called once when the tween reaches its end (not when killed or when its target goes).
  Tween& OnComplete(std::function<void()> callback);
  // loops -1: forever. Each loop restarts, or plays backwards (Yoyo).
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);

  // complete: jump to the end and call OnComplete.
  void Kill(bool complete = false);
  bool IsActive() const { return active_; }
  TweenHandle handle() const { return {index_, generation_}; }
  float duration() const { return duration_; }
  Ease ease() const { return ease_; }

 private:
  friend class TweenPool;
  friend struct Tweens;
  template <class>
  friend class SlotMap;  // its slots hold tweens
  Tween() = default;

  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
  bool active_ = false;
  bool started_ = false;
  bool unscaled_ = false;
  Kind kind_ = Kind::Float;
  Ease ease_ = Ease::OutQuad;
  LoopType loopType_ = LoopType::Restart;
  std::int8_t axis_ = -1;  // -1: all axes; 0..2: only x, y or z

  ObjectId target_;  // the tweened object (a Transform for transform tweens)
  ObjectId owner_;   // its GameObject, so that killing by either works
  Object* targetObject_ = nullptr;

  Vector3 from_, to_;
  Quaternion qFrom_, qTo_;
  Vector3 eulerTo_;  // rotation tweens: the Euler angles asked for
  float jumpPower_ = 0.f;
  int numJumps_ = 1;
  float fFrom_ = 0.f, fTo_ = 0.f;
  std::function<float()> getter_;
  std::function<void(float)> setter_;
  std::function<void()> onComplete_;

  float duration_ = 0.f;
  float delay_ = 0.f;
  double elapsed_ = 0.0;  // including the delay
  int loops_ = 1;
  int loopsDone_ = 0;
  std::int64_t createdFrame_ = 0;
  // Started part-way through the frame: advanced this frame by the lag, not next frame.
  bool chained_ = false;
  FrameLag lag_;
};

struct Tweens {
  static Tween& Move(Transform& t, Vector3 to, float duration);
  static Tween& MoveX(Transform& t, float to, float duration);
  static Tween& MoveY(Transform& t, float to, float duration);
  static Tween& MoveZ(Transform& t, float to, float duration);
  static Tween& LocalMove(Transform& t, Vector3 to, float duration);
  static Tween& LocalMoveX(Transform& t, float to, float duration);
  static Tween& LocalMoveY(Transform& t, float to, float duration);
  static Tween& LocalMoveZ(Transform& t, float to, float duration);
  // To the world rotation of these Euler angles. Each angle turns the shorter way from the
  // one the tween starts at, a half turn in the sign asked for (0 -> 180 and then 180 -> 360
  // keep turning the same way); angles in between are blended per axis.
  static Tween& Rotate(Transform& t, Vector3 euler, float duration);
  static Tween& LocalRotate(Transform& t, Vector3 euler, float duration);
  static Tween& Scale(Transform& t, Vector3 to, float duration);
  static Tween& Scale(Transform& t, float uniform, float duration);
  static Tween& ScaleX(Transform& t, float to, float duration);
  static Tween& ScaleY(Transform& t, float to, float duration);
  static Tween& ScaleZ(Transform& t, float to, float duration);
  // Moves to `end` while hopping numJumps times, jumpPower high.
  static Tween& Jump(Transform& t, Vector3 end, float jumpPower, int numJumps, float duration);
  static Tween& LocalJump(Transform& t, Vector3 end, float jumpPower, int numJumps,
                          float duration);
  // Any float of any object: ends with the object.
  static Tween& To(Object& target, std::function<float()> getter,
                   std::function<void(float)> setter, float endValue, float duration);

  // Kills every tween of the target (for a GameObject also those of its Transform and
  // its components); answers how many.
  static int Kill(Object& target, bool complete = false);
  static void KillAll();
  // Active tweens.
  static int Count();
  static bool IsTweening(const Object& target);

 private:
  // A transform tween towards `to`; axis -1 moves all axes, 0..2 only that one.
  static Tween& VectorTween(Tween::Kind kind, Transform& t, Vector3 to, int axis, float duration);
  static Tween& AxisTween(Tween::Kind kind, Transform& t, int axis, float to, float duration);
};

}  // namespace engine

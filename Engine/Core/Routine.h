#pragma once
// Timed routines as C++20 coroutines: a function returning engine::Routine that
// `co_await`s Wait(seconds), WaitRealtime(seconds), NextFrame(), EndOfFrame(),
// WaitUntil(cond), WaitWhile(cond) or another Routine (run nested). Started with
// Behaviour::StartCoroutine, which runs it at once up to its first wait; stepped by the
// engine once per frame; stopped (frame destroyed, never resumed) with its owner.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

// Names one started routine; stale once it has ended or been stopped.
struct RoutineHandle {
  std::uint32_t index = UINT32_MAX;
  std::uint32_t generation = 0;
  bool valid() const { return generation != 0; }
  friend bool operator==(RoutineHandle a, RoutineHandle b) {
    return a.index == b.index && a.generation == b.generation;
  }
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    std::uint32_t record = UINT32_MAX;     // the scheduler's slot of the outermost routine
    std::coroutine_handle<> continuation;  // the routine that awaits this one

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() const;

    // Frames come from per-thread free lists by size, so that routines started in steady
    // play (a bullet's lifetime, one per shot) allocate nothing once the lists have grown.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };

  // Runs `inner` inside the awaiting routine; resumes the caller when it ends.
  struct NestedAwaiter {
    Handle inner;
    bool await_ready() const noexcept { return !inner || inner.done(); }
    std::coroutine_handle<> await_suspend(Handle outer) noexcept;
    void await_resume() const noexcept {}
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle handle() const { return handle_; }

  NestedAwaiter operator co_await() const& noexcept { return {handle_}; }
  NestedAwaiter operator co_await() const&& noexcept { return {handle_}; }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

  Handle handle_;
};

// What a routine waits for (kept by the scheduler; no allocation per wait).
enum class WaitKind : std::uint8_t { None, ScaledTime, RealTime, NextFrame, EndOfFrame, Condition };

namespace detail {
// Parks the routine whose innermost frame is `leaf` until the wait is over.
void SuspendRoutine(Routine::Handle leaf, WaitKind kind, double seconds,
                    const std::function<bool()>* condition, bool whileTrue);
}  // namespace detail

struct WaitForSeconds {
  float seconds;
  bool realtime;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    detail::SuspendRoutine(h, realtime ? WaitKind::RealTime : WaitKind::ScaledTime, seconds,
                           nullptr, false);
  }
  void await_resume() const noexcept {}
};

struct WaitForFrame {
  bool endOfFrame;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    detail::SuspendRoutine(h, endOfFrame ? WaitKind::EndOfFrame : WaitKind::NextFrame, 0.0,
                           nullptr, false);
  }
  void await_resume() const noexcept {}
};

// Checked once per frame after Update; a condition that already holds does not wait.
struct WaitForCondition {
  std::function<bool()> condition;
  bool whileTrue;  // WaitWhile: wait as long as the condition holds
  bool await_ready() const { return condition() != whileTrue; }
  void await_suspend(Routine::Handle h) const {
    detail::SuspendRoutine(h, WaitKind::Condition, 0.0, &condition, whileTrue);
  }
  void await_resume() const noexcept {}
};

// Resumes in the first frame whose scaled time is at least `seconds` later (never the same
// frame, even for 0).
inline WaitForSeconds Wait(float seconds) { return {seconds, false}; }
// Same in unscaled real time.
inline WaitForSeconds WaitRealtime(float seconds) { return {seconds, true}; }
// Resumes in the next frame, after Update.
inline WaitForFrame NextFrame() { return {false}; }
// Resumes at the end of this frame, after LateUpdate (of the next frame when already there).
inline WaitForFrame EndOfFrame() { return {true}; }
inline WaitForCondition WaitUntil(std::function<bool()> condition) {
  return {std::move(condition), false};
}
inline WaitForCondition WaitWhile(std::function<bool()> condition) {
  return {std::move(condition), true};
}

}  // namespace engine

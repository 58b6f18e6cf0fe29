/*
 * Supplies the memory for routine frames and passes control between nested routines and the
 * scheduler. Awaiting an inner routine copies the outer one's record index and jumps into it; at
 * its end, control jumps back unless the routine was stopped or has failed. Waits and escaped
 * exceptions go to the current scheduler and are dropped when there is none.
 */
#include "Engine/Core/Routine.h"

#include <array>
#include <new>
#include <utility>

#include "Engine/Core/RoutineScheduler.h"
#include "Engine/Core/SanitizedBuild.h"

namespace engine {

namespace {

constexpr bool kRecycleFrames = !kSanitizedBuild;

// Frames of up to kLargest bytes, in classes kGrain apart; larger ones go to the heap.
constexpr std::size_t kGrain = 64;
constexpr std::size_t kLargest = 4096;

// The link is written into the dead frame itself, so a list needs no memory of its own.
struct FreeFrame {
  FreeFrame* next;
};

class FrameLists {
 public:
  ~FrameLists() {
    alive_ = false;
    for (FreeFrame*& head : heads_) {
      while (head) ::operator delete(std::exchange(head, head->next));
    }
  }
  // Rounds up: 64 bytes give class 1, 65 give class 2, and 4096 give 64, the last index of heads_.
  static std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }
  void* Take(std::size_t size) {
    FreeFrame*& head = heads_[ClassOf(size)];
    // Allocates the full size of the class, so the block fits whichever frame of that class reuses
    // it later.
    if (head == nullptr || !alive_) return ::operator new(ClassOf(size) * kGrain);
    return std::exchange(head, head->next);
  }
  void Give(void* frame, std::size_t size) {
    // Frames that end while the thread's lists are being torn down go straight back.
    if (!alive_) {
      ::operator delete(frame);
      return;
    }
    FreeFrame*& head = heads_[ClassOf(size)];
    head = ::new (frame) FreeFrame{head};
  }

 private:
  std::array<FreeFrame*, kLargest / kGrain + 1> heads_{};
  bool alive_ = true;
};

FrameLists& Lists() {
  thread_local FrameLists lists;
  return lists;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  if (!kRecycleFrames || size > kLargest) return ::operator new(size);
  return Lists().Take(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  // Must be the same test as in operator new, so that a block returns to the allocator it came
  // from.
  if (!kRecycleFrames || size > kLargest) {
    ::operator delete(frame);
    return;
  }
  Lists().Give(frame, size);
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  RoutineScheduler* s = RoutineScheduler::Current();
  // After a failure the outer routine is not resumed, so an exception in an inner routine ends the
  // whole chain instead of surfacing at the co_await.
  if (p.continuation && s && s->ShouldContinue(p.record)) return p.continuation;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() const {
  if (RoutineScheduler* s = RoutineScheduler::Current()) s->Fail(record);
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle outer) noexcept {
  // Nested frames share one record, so a wait or an exception at any depth reaches the routine
  // that was started.
  inner.promise().record = outer.promise().record;
  inner.promise().continuation = outer;
  return inner;
}

namespace detail {
void SuspendRoutine(Routine::Handle leaf, WaitKind kind, double seconds,
                    const std::function<bool()>* condition, bool whileTrue) {
  if (RoutineScheduler* s = RoutineScheduler::Current()) {
    s->Suspend(leaf, kind, seconds, condition, whileTrue);
  }
}
}  // namespace detail

}  // namespace engine

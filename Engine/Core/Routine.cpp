#include "Engine/Core/Routine.h"

#include "Engine/Core/RoutineScheduler.h"

namespace engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  RoutineScheduler* s = RoutineScheduler::Current();
  if (p.continuation && s && s->ShouldContinue(p.record)) return p.continuation;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() const {
  if (RoutineScheduler* s = RoutineScheduler::Current()) s->Fail(record);
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle outer) noexcept {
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

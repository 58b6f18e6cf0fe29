/*
 * Links a component's on/off switch and its timed routines to the engine. Switching passes through
 * EngineInternals, which decides about hooks, while routines live in the current RoutineScheduler
 * and only their handles are kept here. The handles let a dying or deactivated behaviour stop what
 * it started.
 */
#include "Engine/Core/Behaviour.h"

#include <algorithm>

#include "Engine/Core/Engine.h"
#include "Engine/Core/EngineInternals.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/RoutineScheduler.h"

namespace engine {

Behaviour::~Behaviour() { StopAllCoroutines(); }

void Behaviour::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // With no engine running, or on an object that is not alive, only the flag changes and no hook
  // runs.
  if (Engine* e = Engine::CurrentOrNull(); e && IsAlive()) EngineInternals::OnEnabledChanged(*e, *this);
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && IsAlive() && gameObject().activeInHierarchy();
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
  RoutineScheduler* s = RoutineScheduler::Current();
  if (!s || !IsAlive() || destroying_) {
    Log::Warning("StartCoroutine on " + TypeName() + " that is not a live scene component");
    return {};
  }
  if (!gameObject().activeInHierarchy()) {
    Log::Warning("Coroutine couldn't be started because the game object \"" + gameObject().name +
                 "\" is inactive (" + TypeName() + ")");
    return {};
  }
  // Handles of ended routines are dropped here, so a behaviour that starts many short ones does
  // not pile them up.
  std::erase_if(routines_, [s](RoutineHandle h) { return !s->IsRunning(h); });
  RoutineHandle h = s->Start(*this, std::move(routine));
  // A routine that reached its end inside Start has nothing left to stop, so its handle is
  // returned but not stored.
  if (h.valid() && s->IsRunning(h)) routines_.push_back(h);
  return h;
}

void Behaviour::StopCoroutine(RoutineHandle handle) {
  if (RoutineScheduler* s = RoutineScheduler::Current()) s->Stop(handle);
  std::erase(routines_, handle);
}

void Behaviour::StopAllCoroutines() {
  RoutineScheduler* s = RoutineScheduler::Current();
  // Stopping never calls back into this behaviour, so the list stays put meanwhile.
  if (s) {
    for (RoutineHandle h : routines_) s->Stop(h);
  }
  routines_.clear();
}

bool Behaviour::IsRunning(RoutineHandle handle) const {
  RoutineScheduler* s = RoutineScheduler::Current();
  return s && s->IsRunning(handle);
}

int Behaviour::runningCoroutineCount() const {
  RoutineScheduler* s = RoutineScheduler::Current();
  if (!s) return 0;
  return static_cast<int>(std::count_if(routines_.begin(), routines_.end(),
                                        [s](RoutineHandle h) { return s->IsRunning(h); }));
}

}  // namespace engine

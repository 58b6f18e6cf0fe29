#pragma once
// The base of gameplay classes: a component that can be switched off (no Update family,
// OnDisable) and that owns timed routines.
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Routine.h"

namespace engine {

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  bool enabled() const { return enabled_; }
  // OnEnable/OnDisable follow when the object is active. Routines keep running while
  // the behaviour is disabled (only deactivating the object stops them).
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // Runs the routine at once up to its first wait. On an inactive object the routine is
  // not started (a warning is logged) and the handle is invalid.
  RoutineHandle StartCoroutine(Routine routine);
  // Safe from inside the routine itself; stale handles are ignored.
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();
  bool IsRunning(RoutineHandle handle) const;
  // Routines of this behaviour that have not ended.
  int runningCoroutineCount() const;

 protected:
  Behaviour() = default;
  // The copy is enabled like the source but owns no routines.
  Behaviour(const Behaviour& other) : Component(other) {}
  Behaviour& operator=(const Behaviour& other) {
    Component::operator=(other);
    return *this;
  }

 private:
  std::vector<RoutineHandle> routines_;
};

}  // namespace engine

#pragma once
// The events every module raises; each module's callbacks type derives from this. Only the
// module that owns the callbacks raises or clears them; everyone else subscribes.
#include "Engine/Core/Event.h"

namespace Nimbo {

class NBModuleBase;

class NBModuleCallbacks {
 public:
  virtual ~NBModuleCallbacks() = default;

  engine::OwnedEvent<NBModuleCallbacks> OnStart;
  // Raised when the module has started its own work: its children start on it.
  engine::OwnedEvent<NBModuleCallbacks> Initialization;
  // Raised when the module and its subtree are complete (argument: success).
  engine::OwnedEvent<NBModuleCallbacks, bool> OnInitialized;

 protected:
  // Derived callbacks override this to drop their own events as well.
  virtual void Clear() {
    OnStart.Clear();
    Initialization.Clear();
    OnInitialized.Clear();
  }

 private:
  friend class NBModuleBase;
  void RaiseInitialization() { Initialization.Invoke(); }
  void RaiseOnInitialized(bool success) { OnInitialized.Invoke(success); }
};

}  // namespace Nimbo

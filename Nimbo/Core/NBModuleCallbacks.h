#pragma once
// The events every module raises; each module's callbacks type derives from this.
#include "Engine/Core/Event.h"

namespace Nimbo {

class NBModuleCallbacks {
 public:
  virtual ~NBModuleCallbacks() = default;

  engine::Event<> OnStart;
  // Raised when the module has started its own work: its children start on it.
  engine::Event<> Initialization;
  // Raised when the module and its subtree are complete (argument: success).
  engine::Event<bool> OnInitialized;

  // Derived callbacks override this to drop their own events as well.
  virtual void Clear() {
    OnStart.Clear();
    Initialization.Clear();
    OnInitialized.Clear();
  }
};

}  // namespace Nimbo

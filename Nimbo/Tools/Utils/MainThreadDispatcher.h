#pragma once
// Runs the background worker's completions once per frame, before Update.
#include "Engine/Core/Engine.h"

namespace Nimbo {

class MainThreadDispatcher : public engine::EngineSystem {
 public:
  // Adds the dispatcher to the running engine unless it has one already.
  static void EnsureRegistered();
  void BeforeUpdate() override;
};

}  // namespace Nimbo

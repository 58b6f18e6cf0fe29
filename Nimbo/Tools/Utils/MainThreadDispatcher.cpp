/*
 * Registers one engine system on demand, which drains the shared background worker; without a
 * current engine, registration does nothing and can be repeated later.
 */
#include "Nimbo/Tools/Utils/MainThreadDispatcher.h"

#include <memory>

#include "Nimbo/Tools/Utils/BackgroundWorker.h"

namespace Nimbo {

void MainThreadDispatcher::EnsureRegistered() {
  engine::Engine* engine = engine::Engine::CurrentOrNull();
  if (engine && !engine->GetSystem<MainThreadDispatcher>()) {
    engine->AddSystem(std::make_unique<MainThreadDispatcher>());
  }
}

void MainThreadDispatcher::BeforeUpdate() { BackgroundWorker::Shared().RunCompletions(); }

}  // namespace Nimbo

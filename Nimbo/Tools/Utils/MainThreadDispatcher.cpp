#include "Nimbo/Tools/Utils/MainThreadDispatcher.h"

#include <memory>

#include "Nimbo/Core/Utils/Singleton.h"
#include "Nimbo/Tools/Utils/BackgroundWorker.h"

namespace Nimbo {

void MainThreadDispatcher::EnsureRegistered() {
  engine::Engine* engine = engine::Engine::CurrentOrNull();
  if (engine && !engine->GetSystem<MainThreadDispatcher>()) {
    engine->AddSystem(std::make_unique<MainThreadDispatcher>());
  }
}

void MainThreadDispatcher::BeforeUpdate() { Singleton<BackgroundWorker>::Instance().RunCompletions(); }

}  // namespace Nimbo

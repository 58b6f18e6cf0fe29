/*
 * Keeps one host per engine and a queue of deferred work held in two lists. Later appends to due_,
 * and BeforeUpdate swaps that list out and runs it in order, guarding each entry so that one that
 * throws does not stop the rest.
 */
#include "Platform/RemoteConfigService/RemoteConfigHost.h"

#include <memory>
#include <string>
#include <utility>

#include "Engine/Log/Log.h"

namespace platform {

RemoteConfigHost::RemoteConfigHost(engine::Engine& engine) : engine_(engine) {}

RemoteConfigHost& RemoteConfigHost::Current() {
  engine::Engine& engine = engine::Engine::Current();
  if (auto* host = engine.GetSystem<RemoteConfigHost>()) return *host;
  return *engine.AddSystem(std::make_unique<RemoteConfigHost>(engine));
}

void RemoteConfigHost::Later(std::function<void()> continuation) {
  due_.push_back(std::move(continuation));
}

void RemoteConfigHost::BeforeUpdate() {
  if (due_.empty()) return;
  // What a continuation queues waits for the next frame.
  running_.swap(due_);
  for (const auto& continuation : running_) Guarded(continuation);
  // Emptied before the next swap, which would otherwise put finished continuations back into due_.
  running_.clear();
}

void RemoteConfigHost::Guarded(const std::function<void()>& completion) {
  if (!completion) return;
  try {
    completion();
  } catch (...) {
    engine::Log::Error("[RemoteConfigService] A completion raised an exception: " +
                       engine::CurrentExceptionMessage());
  }
}

}  // namespace platform

#pragma once
// Where the remote-configuration stand-in lives: an engine system that owns the default
// application, its client and their settings, and runs their completions on a later frame.
// Its state ends with the engine, as the real client's ends with the process.
#include <functional>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Platform/RemoteConfigService/RemoteConfigApp.h"
#include "Platform/RemoteConfigService/RemoteConfigService.h"
#include "Platform/RemoteConfigService/RemoteConfigSettings.h"

namespace platform {

class RemoteConfigHost final : public engine::EngineSystem {
 public:
  explicit RemoteConfigHost(engine::Engine& engine);

  // The running engine's host, made on first use.
  static RemoteConfigHost& Current();

  engine::Engine& engine() { return engine_; }
  RemoteConfigSettings settings;
  RemoteConfigApp app{*this};
  RemoteConfigService service{*this};

  // Runs `continuation` at the next frame's update phase, never inside the current call.
  void Later(std::function<void()> continuation);
  void BeforeUpdate() override;
  // Runs a caller's completion; an exception it raises is logged and goes no further.
  static void Guarded(const std::function<void()>& completion);

 private:
  engine::Engine& engine_;
  std::vector<std::function<void()>> due_;
  std::vector<std::function<void()>> running_;
};

}  // namespace platform

#pragma once
// The remote-configuration module under the core: holds the value store, registers the
// defaults authored in its settings and starts its provider through its Initialization.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Engine/Core/Event.h"
#include "Nimbo/Core/NBModuleAbstract.h"
#include "Nimbo/Core/NBModuleCallbacks.h"
#include "Nimbo/RemoteConfig/NBABTest.h"
#include "Nimbo/RemoteConfig/NBRemoteConfigSettings.h"
#include "Nimbo/RemoteConfig/NBRemoteValue.h"

namespace Nimbo {

class NBRemoteConfigManager
    : public NBModuleAbstract<NBRemoteConfigManager, NBModuleCallbacks, NBRemoteConfigSettings> {
 public:
  using Values = std::map<std::string, NBRemoteValue, std::less<>>;

  // Process-wide, like the module itself: defaults registered by modules that start before
  // the manager exists are kept too.
  static Values& ValuesDictionary();

  std::optional<NBABTest> CurrentABTest;

  std::shared_ptr<NBRemoteConfigSettings> Settings() const override {
    return NBRemoteConfigSettings::settings();
  }
  NBModule* Parent() const override;
  std::string EventName() const override { return "RemoteConfig"; }
  std::string RemoteConfigKey() const override { return "NBRemoteConfig"; }

 protected:
  void InitializeCallbacks() override;
  void OnAwake() override;
  void InitializeModule() override { InitializationComplete(true); }
  void ClearInitialization() override;

 private:
  engine::EventId _coreInitialization = 0;
};

}  // namespace Nimbo

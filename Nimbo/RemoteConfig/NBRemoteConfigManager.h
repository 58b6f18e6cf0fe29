#pragma once
// The remote-configuration module under the core: registers the defaults authored in its
// settings into the core's value store and starts its provider through its Initialization.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Nimbo/Core/NBKeys.h"
#include "Nimbo/Core/NBModuleAbstract.h"
#include "Nimbo/Core/NBModuleCallbacks.h"
#include "Nimbo/Core/NBRemoteValueStore.h"
#include "Nimbo/Core/NBSubscription.h"
#include "Nimbo/RemoteConfig/NBABTest.h"
#include "Nimbo/RemoteConfig/NBRemoteConfigSettings.h"

namespace Nimbo {

class NBRemoteConfigManager
    : public NBModuleAbstract<NBRemoteConfigManager, NBModuleCallbacks, NBRemoteConfigSettings> {
 public:
  using Values = NBRemoteValueStore::Values;

  static Values& ValuesDictionary() { return NBRemoteValueStore::ValuesDictionary(); }

  std::optional<NBABTest> CurrentABTest;

  std::shared_ptr<NBRemoteConfigSettings> Settings() const override {
    return NBRemoteConfigSettings::settings();
  }
  NBModule* Parent() const override;
  std::string EventName() const override { return "RemoteConfig"; }
  std::string RemoteConfigKey() const override { return std::string(NBKeys::RemoteConfigEnabled.name); }

 protected:
  void InitializeCallbacks() override;
  void OnAwake() override;
  void InitializeModule() override { InitializationComplete(true); }
  void ClearInitialization() override;

 private:
  NBSubscription<> _coreInitialization;
};

}  // namespace Nimbo

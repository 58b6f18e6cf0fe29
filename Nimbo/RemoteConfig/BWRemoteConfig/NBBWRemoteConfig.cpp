#include "Nimbo/RemoteConfig/BWRemoteConfig/NBBWRemoteConfig.h"

#include "Nimbo/RemoteConfig/NBRemoteConfigManager.h"

namespace Nimbo {

NBModule* NBBWRemoteConfig::Parent() const { return &NBRemoteConfigManager::Instance(); }

void NBBWRemoteConfig::InitializeCallbacks() {
  ClearInitialization();
  _managerInitialization =
      NBRemoteConfigManager::Instance().Callbacks().Initialization.Add([this] { Initialize(); });
}

void NBBWRemoteConfig::ClearInitialization() {
  if (_managerInitialization == 0) return;
  if (NBRemoteConfigManager* manager = NBRemoteConfigManager::InstanceOrNull()) {
    manager->Callbacks().Initialization.Remove(_managerInitialization);
  }
  _managerInitialization = 0;
}

}  // namespace Nimbo

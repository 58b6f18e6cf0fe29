/*
 * Ties the provider to its manager: the manager's Initialization callback starts this module, and
 * ClearInitialization disconnects that subscription so that it no longer does.
 */
#include "Nimbo/RemoteConfig/BWRemoteConfig/NBBWRemoteConfig.h"

#include "Nimbo/RemoteConfig/NBRemoteConfigManager.h"

namespace Nimbo {

NBModule* NBBWRemoteConfig::Parent() const { return &NBRemoteConfigManager::Instance(); }

void NBBWRemoteConfig::InitializeCallbacks() {
  NBRemoteConfigManager& manager = NBRemoteConfigManager::Instance();
  _managerInitialization =
      manager.Subscribe(manager.Callbacks().Initialization, [this] { Initialize(); });
}

void NBBWRemoteConfig::ClearInitialization() { _managerInitialization.Disconnect(); }

}  // namespace Nimbo

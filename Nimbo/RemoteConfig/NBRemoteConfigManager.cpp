/*
 * Ties the module to the core: awake registers the authored defaults, and the core's
 * Initialization event starts the module.
 */
#include "Nimbo/RemoteConfig/NBRemoteConfigManager.h"

#include "Nimbo/Core/NBCore.h"

namespace Nimbo {

NBModule* NBRemoteConfigManager::Parent() const { return &NBCore::Instance(); }

void NBRemoteConfigManager::InitializeCallbacks() {
  NBCore& core = NBCore::Instance();
  // The callback captures this, so the subscription is kept in a member that ClearInitialization
  // can disconnect.
  _coreInitialization = core.Subscribe(core.Callbacks().Initialization, [this] { Initialize(); });
}

void NBRemoteConfigManager::OnAwake() {
  if (const auto s = Settings()) {
    for (const auto& v : s->CustomDefaultValues) NBRemoteValueStore::AddDefaultValue(v.name, v.value);
  }
}

void NBRemoteConfigManager::ClearInitialization() { _coreInitialization.Disconnect(); }

}  // namespace Nimbo

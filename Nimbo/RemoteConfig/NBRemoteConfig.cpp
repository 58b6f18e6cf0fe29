/*
 * Both accessors hand out references obtained from the manager singleton, not copies, so later
 * changes show through them.
 */
#include "Nimbo/RemoteConfig/NBRemoteConfig.h"

#include "Nimbo/RemoteConfig/NBRemoteConfigManager.h"

namespace Nimbo {

const std::optional<NBABTest>& NBRemoteConfig::CurrentABTest() {
  return NBRemoteConfigManager::Instance().CurrentABTest;
}

NBModuleCallbacks& NBRemoteConfig::Callbacks() { return NBRemoteConfigManager::Instance().Callbacks(); }

}  // namespace Nimbo

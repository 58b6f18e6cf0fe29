#include "Nimbo/RemoteConfig/NBRemoteConfigManager.h"

#include "Nimbo/Core/NBCore.h"

namespace Nimbo {

NBRemoteConfigManager::Values& NBRemoteConfigManager::ValuesDictionary() {
  static Values values;
  return values;
}

NBModule* NBRemoteConfigManager::Parent() const { return &NBCore::Instance(); }

void NBRemoteConfigManager::InitializeCallbacks() {
  ClearInitialization();
  _coreInitialization = NBCore::Instance().Callbacks().Initialization.Add([this] { Initialize(); });
}

void NBRemoteConfigManager::OnAwake() {
  if (const auto s = Settings()) {
    for (const auto& v : s->CustomDefaultValues) NBRemoteConfig::AddDefaultValue(v.name, v.value);
  }
}

void NBRemoteConfigManager::ClearInitialization() {
  if (_coreInitialization == 0) return;
  if (NBCore* core = NBCore::InstanceOrNull()) core->Callbacks().Initialization.Remove(_coreInitialization);
  _coreInitialization = 0;
}

}  // namespace Nimbo

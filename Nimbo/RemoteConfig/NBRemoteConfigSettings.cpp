/*
 * Reads the common module settings, then the authored defaults.
 */
#include "Nimbo/RemoteConfig/NBRemoteConfigSettings.h"

namespace Nimbo {

void NBRemoteConfigSettings::Read(const JSONNode& asset) {
  NBModuleSettings::Read(asset);
  const auto list = asset["CustomDefaultValues"];
  // Without an array the list already held is kept; an empty array clears it.
  if (!list.IsArray()) return;
  CustomDefaultValues.clear();
  for (const auto& entry : list.Values()) {
    CustomDefaultValues.push_back({entry["name"].Value(), entry["value"].Value()});
  }
}

}  // namespace Nimbo

#pragma once
// Settings of the remote-configuration manager: the defaults authored in the asset.
#include <string_view>
#include <vector>

#include "Nimbo/Core/Settings/NBModuleSettingsAbstract.h"
#include "Nimbo/RemoteConfig/NBRemoteConfigValue.h"

namespace Nimbo {

class NBRemoteConfigSettings : public NBModuleSettingsAbstract<NBRemoteConfigSettings> {
 public:
  static constexpr std::string_view NAME = "NBRemoteConfigSettings";
  static constexpr std::string_view PATH = "Nimbo/NBRemoteConfigSettings";

  std::vector<NBRemoteConfigValue> CustomDefaultValues;

  void Read(const JSONNode& asset) override;
};

}  // namespace Nimbo

#pragma once
// Settings of the remote-configuration provider that talks to the publisher's API server.
#include <string_view>

#include "Nimbo/Core/Settings/NBModuleSettingsAbstract.h"

namespace Nimbo {

class NBBWRemoteConfigSettings : public NBModuleSettingsAbstract<NBBWRemoteConfigSettings> {
 public:
  static constexpr std::string_view NAME = "NBBWRemoteConfigSettings";
  static constexpr std::string_view PATH = "Nimbo/NBBWRemoteConfigSettings";
};

}  // namespace Nimbo

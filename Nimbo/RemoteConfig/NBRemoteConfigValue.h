#pragma once
// A remote variable's default as authored in the remote-configuration settings asset.
#include <string>

namespace Nimbo {

struct NBRemoteConfigValue {
  std::string name;
  std::string value;
};

}  // namespace Nimbo

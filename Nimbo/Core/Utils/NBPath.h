#pragma once
// Resource and asset folder names the build tools place the service layer's files under.
#include <string_view>

namespace Nimbo {

struct NBPath {
  static constexpr std::string_view ASSETS = "Assets/";
  static constexpr std::string_view RESOURCES = "Resources/";
  static constexpr std::string_view NIMBO = "Nimbo";
  static constexpr std::string_view NIMBO_EXTERNALS = "Nimbo_Externals";
  static constexpr std::string_view ASSETS_NIMBO = "Assets/Nimbo";
  static constexpr std::string_view ASSETS_NIMBO_EXTERNALS = "Assets/Nimbo_Externals";
  static constexpr std::string_view ASSETS_RESOURCES = "Assets/Resources/";
  static constexpr std::string_view ASSETS_RESOURCES_NIMBO = "Assets/Resources/Nimbo/";
  static constexpr std::string_view RESOURCES_NIMBO = "Resources/Nimbo";
};

}  // namespace Nimbo

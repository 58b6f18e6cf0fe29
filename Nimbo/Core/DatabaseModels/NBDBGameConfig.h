#pragma once
// A game's service-layer configuration as the publisher's database describes it.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Nimbo/Core/DatabaseModels/NBDBModuleSettings.h"

namespace Nimbo {

struct NBDBGameConfig {
  static constexpr std::string_view ModulesKey = "modules";
  static constexpr std::string_view LastModuleId = "nb_core";

  std::string id;
  std::string name;
  std::vector<NBDBModuleSettings> modules;

  // Submodules of each top-level module, then the modules: mandatory first, the core last.
  // Not stable: modules that compare equal may change places.
  void SortModules();
  // 1 when a goes after b, -1 when before, 0 when either order will do.
  static int CompareModules(const NBDBModuleSettings& a, const NBDBModuleSettings& b);
  // Empties every parameter value of the whole tree, so none leaves the device.
  void RemoveParameterValues();
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(NBDBGameConfig, id, name, modules)

}  // namespace Nimbo

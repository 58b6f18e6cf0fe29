#pragma once
// A module of the publisher's game configuration, with its parameters and submodules.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Nimbo/Core/DatabaseModels/NBDBModuleParameter.h"

namespace Nimbo {

struct NBDBModuleSettings {
  std::string id;
  std::string name;
  std::string module_version;
  bool is_mandatory = false;
  bool is_active = false;
  std::string deployment_folder;
  std::vector<NBDBModuleParameter> parameters;
  std::vector<NBDBModuleSettings> submodules;
};

void to_json(nlohmann::json& j, const NBDBModuleSettings& m);
void from_json(const nlohmann::json& j, NBDBModuleSettings& m);

}  // namespace Nimbo

#pragma once
// One parameter of a module in the publisher's game configuration (JSON keys = fields).
#include <string>

#include <nlohmann/json.hpp>

namespace Nimbo {

struct NBDBModuleParameter {
  std::string id;
  std::string name;
  std::string value;
  std::string platform;
  std::string regex;
  bool is_mandatory = false;
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(NBDBModuleParameter, id, name, value, platform,
                                                regex, is_mandatory)

}  // namespace Nimbo

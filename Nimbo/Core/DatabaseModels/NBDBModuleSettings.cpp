/*
 * Converts module settings to and from JSON. Both directions recurse through the submodules list,
 * so a tree of any depth is handled, each branch ending at an empty list.
 */
#include "Nimbo/Core/DatabaseModels/NBDBModuleSettings.h"

namespace Nimbo {

// Written by hand: the type nests itself, which the field macros cannot express.
void to_json(nlohmann::json& j, const NBDBModuleSettings& m) {
  j = nlohmann::json{{"id", m.id},
                     {"name", m.name},
                     {"module_version", m.module_version},
                     {"is_mandatory", m.is_mandatory},
                     {"is_active", m.is_active},
                     {"deployment_folder", m.deployment_folder},
                     {"parameters", m.parameters},
                     {"submodules", m.submodules}};
}

void from_json(const nlohmann::json& j, NBDBModuleSettings& m) {
  // Supplies the fallback for absent keys, so every field of m is overwritten and nothing from its
  // earlier content survives. A key that is present with an incompatible type throws instead of
  // falling back.
  const NBDBModuleSettings defaults;
  m.id = j.value("id", defaults.id);
  m.name = j.value("name", defaults.name);
  m.module_version = j.value("module_version", defaults.module_version);
  m.is_mandatory = j.value("is_mandatory", defaults.is_mandatory);
  m.is_active = j.value("is_active", defaults.is_active);
  m.deployment_folder = j.value("deployment_folder", defaults.deployment_folder);
  m.parameters = j.value("parameters", std::vector<NBDBModuleParameter>{});
  m.submodules = j.value("submodules", std::vector<NBDBModuleSettings>{});
}

}  // namespace Nimbo

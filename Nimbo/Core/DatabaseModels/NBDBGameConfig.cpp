/*
 * Orders a configuration's modules and blanks its parameter values. Sorting covers the top level
 * and the submodules directly below it, while clearing descends through every level.
 */
#include "Nimbo/Core/DatabaseModels/NBDBGameConfig.h"

#include <algorithm>

namespace Nimbo {

namespace {

void SortBy(std::vector<NBDBModuleSettings>& list) {
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return NBDBGameConfig::CompareModules(a, b) < 0;
  });
}

void ClearValues(NBDBModuleSettings& module) {
  // Only the value is emptied; id, name, platform, regex and the mandatory flag stay, so the
  // parameter is still described.
  for (auto& p : module.parameters) p.value.clear();
  for (auto& sub : module.submodules) ClearValues(sub);
}

}  // namespace

int NBDBGameConfig::CompareModules(const NBDBModuleSettings& a, const NBDBModuleSettings& b) {
  if (a.id == LastModuleId) return 1;
  if (b.id == LastModuleId) return -1;
  // b against a: false < true, so the mandatory one comes first.
  return static_cast<int>(b.is_mandatory) - static_cast<int>(a.is_mandatory);
}

void NBDBGameConfig::SortModules() {
  for (auto& m : modules) SortBy(m.submodules);
  SortBy(modules);
}

void NBDBGameConfig::RemoveParameterValues() {
  for (auto& m : modules) ClearValues(m);
}

}  // namespace Nimbo

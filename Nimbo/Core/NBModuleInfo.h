#pragma once
// The description of a module that its settings asset carries (id, version, log colour...).
#include <string>
#include <vector>

namespace Nimbo {

class JSONNode;

struct NBModuleInfo {
  std::string Id;
  std::string Name;
  std::string Version;
  std::string LogColor = "#FFFFFF";
  std::string PackageUrl;
  bool HasIssue = false;
  bool IsDeprecated = false;
  bool IsBeta = false;
  std::vector<std::string> Plugins;
  std::vector<std::string> Dependencies;

  void Set(const NBModuleInfo& other) { *this = other; }
  // Fields present in the asset's object replace the defaults.
  void Read(const JSONNode& node);
};

}  // namespace Nimbo

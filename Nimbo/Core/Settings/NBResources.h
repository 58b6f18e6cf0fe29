#pragma once
// Read-only assets shipped with the build, addressed by resource path ("Nimbo/NBMainSettings"
// is the file <root>/Nimbo/NBMainSettings.json). The application sets the root at start.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Nimbo {

class JSONNode;

class NBResources {
 public:
  static void SetResourceRoot(std::filesystem::path root);
  static std::filesystem::path ResourceRoot();

  static std::filesystem::path PathOf(std::string_view resourcePath);
  // nullopt when the asset does not exist.
  static std::optional<std::string> LoadText(std::string_view resourcePath);
  // nullopt when missing or not JSON (the malformed case is logged).
  static std::optional<JSONNode> LoadJSON(std::string_view resourcePath);
};

}  // namespace Nimbo

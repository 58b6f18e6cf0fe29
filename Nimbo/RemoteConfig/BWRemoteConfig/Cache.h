#pragma once
// The remote-configuration cache file "remoteConfig.json" in the data folder: one JSON
// object of entries keyed by entry name. Every operation first makes sure the file exists;
// writes replace the file atomically, so a killed process leaves the old or the new cache.
#include <filesystem>
#include <string_view>

#include "Nimbo/Tools/Utils/JSONNode.h"

namespace Nimbo {

class Cache {
 public:
  static constexpr std::string_view FILE_NAME = "remoteConfig.json";

  static std::filesystem::path CachePath();

  static void Initialize();
  // The parsed file. A file that is empty, cut short, not JSON or not an object is
  // reported and replaced by a fresh cache, which is what this then answers.
  static JSONNode GetRoot();
  // Compact text. False (and logged) when the file could not be replaced.
  static bool SaveCache(const JSONNode& node);
  static bool AddNode(std::string_view key, const JSONNode& node);
  static bool RemoveNode(std::string_view key);
  static bool IsVariableCached(std::string_view key);

  // What a new cache file holds: one member with the empty key and an empty object.
  static JSONNode FreshCache();

 private:
  static void EnsureFile();
};

}  // namespace Nimbo

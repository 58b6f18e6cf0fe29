#pragma once
// What differs between level scenes, read from the level's data file in the content
// directory (Levels/level_NN.json). Each kind of scene content reads its own member.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

struct LevelData {
  int buildIndex = 0;
  std::string name;
  // The whole document, for the members that the scene's sections read.
  nlohmann::json document;

  static std::filesystem::path ContentDirectory();
  static std::filesystem::path PathFor(int buildIndex);
  // Nullopt (with an error line) when the file is missing, unreadable or not for this index.
  static std::optional<LevelData> Load(int buildIndex);
};

#include "Content/Scenes/LevelData.h"

#include <cstdio>
#include <fstream>

#include "Content/ContentLocation.h"
#include "Engine/Log/Log.h"

std::filesystem::path LevelData::ContentDirectory() { return ContentLocation::Directory(); }

std::filesystem::path LevelData::PathFor(int buildIndex) {
  char file[32];
  std::snprintf(file, sizeof file, "level_%02d.json", buildIndex);
  return ContentDirectory() / "Levels" / file;
}

std::optional<LevelData> LevelData::Load(int buildIndex) {
  const auto path = PathFor(buildIndex);
  std::ifstream in(path);
  if (!in) {
    engine::Log::Error("LevelData: cannot open " + path.string());
    return std::nullopt;
  }
  LevelData data;
  try {
    in >> data.document;
    data.buildIndex = data.document.at("buildIndex").get<int>();
    data.name = data.document.at("name").get<std::string>();
  } catch (const std::exception& e) {
    engine::Log::Error("LevelData: " + path.string() + ": " + e.what());
    return std::nullopt;
  }
  if (data.buildIndex != buildIndex) {
    engine::Log::Error("LevelData: " + path.string() + " is for build index " +
                       std::to_string(data.buildIndex));
    return std::nullopt;
  }
  return data;
}

/*
 * Maps resource paths to JSON files under a root folder, then reads and parses them. The root is
 * shared by the whole process and guarded by a lock.
 */
#include "Nimbo/Core/Settings/NBResources.h"

#include <mutex>

#include "Engine/Log/Log.h"
#include "Engine/Storage/FileUtil.h"
#include "Nimbo/Tools/Utils/JSONNode.h"

namespace Nimbo {

namespace {
struct RootState {
  std::mutex lock;
  std::filesystem::path root = "Content/Resources";
};
RootState& State() {
  static RootState state;
  return state;
}
}  // namespace

void NBResources::SetResourceRoot(std::filesystem::path root) {
  std::lock_guard lock(State().lock);
  State().root = std::move(root);
}

std::filesystem::path NBResources::ResourceRoot() {
  std::lock_guard lock(State().lock);
  return State().root;
}

std::filesystem::path NBResources::PathOf(std::string_view resourcePath) {
  // The extension is appended to the text, so a dot inside the resource name is kept.
  return ResourceRoot() / (std::string(resourcePath) + ".json");
}

std::optional<std::string> NBResources::LoadText(std::string_view resourcePath) {
  return engine::FileUtil::ReadText(PathOf(resourcePath));
}

std::optional<JSONNode> NBResources::LoadJSON(std::string_view resourcePath) {
  auto text = LoadText(resourcePath);
  // A missing file is not logged here, unlike a malformed one.
  if (!text) return std::nullopt;
  std::string error;
  auto node = JSONNode::TryParse(*text, &error);
  if (!node) {
    // Settings classes cache only a loaded asset, so this line can repeat on each read.
    engine::Log::Error("Resource " + std::string(resourcePath) + " is not valid JSON: " + error);
  }
  return node;
}

}  // namespace Nimbo

/*
 * Keeps the remote-configuration entries in one JSON file, read and written as a whole. Reads pass
 * through GetRoot, which creates a missing file and replaces a damaged one, so callers get an
 * object in either case. Writes end in SaveCache, whose result tells whether the file was
 * replaced.
 */
#include "Nimbo/RemoteConfig/BWRemoteConfig/Cache.h"

#include <system_error>

#include "Engine/Core/Engine.h"
#include "Engine/Log/Log.h"
#include "Engine/Storage/FileUtil.h"

namespace Nimbo {

std::filesystem::path Cache::CachePath() {
  return engine::Engine::Current().dataFolder() / FILE_NAME;
}

JSONNode Cache::FreshCache() {
  JSONNode root = JSONNode::NewObject();
  root.Add("", JSONNode::NewObject());
  return root;
}

void Cache::EnsureFile() {
  const auto path = CachePath();
  std::error_code ec;
  // This overload reports errors through ec instead of throwing.
  if (std::filesystem::exists(path, ec)) return;
  SaveCache(FreshCache());
}

void Cache::Initialize() { EnsureFile(); }

JSONNode Cache::GetRoot() {
  EnsureFile();
  const auto path = CachePath();
  const auto text = engine::FileUtil::ReadText(path);
  // This reason stays in place when ReadText yields no text; the later checks supply their own.
  std::string error = "unreadable file";
  if (text) {
    if (auto root = JSONNode::TryParse(*text, &error)) {
      if (root->IsObject()) return *root;
      error = "not a JSON object";
    }
  }
  // Left in place, a damaged cache would fail every later start the same way.
  engine::Log::Error("Remote config cache " + path.string() + " is damaged (" + error +
                     "); it is replaced by a fresh cache.");
  JSONNode fresh = FreshCache();
  SaveCache(fresh);
  return fresh;
}

bool Cache::SaveCache(const JSONNode& node) {
  const auto path = CachePath();
  if (engine::FileUtil::WriteTextAtomic(path, node.ToString())) return true;
  engine::Log::Error("Remote config cache " + path.string() + " could not be written.");
  return false;
}

// Rewrites the whole file for one entry, so several changes are cheaper made on one root and saved
// once.
bool Cache::AddNode(std::string_view key, const JSONNode& node) {
  JSONNode root = GetRoot();
  root.Add(key, node);
  return SaveCache(root);
}

bool Cache::RemoveNode(std::string_view key) {
  JSONNode root = GetRoot();
  root.Remove(key);
  return SaveCache(root);
}

bool Cache::IsVariableCached(std::string_view key) { return GetRoot().HasKey(key); }

}  // namespace Nimbo

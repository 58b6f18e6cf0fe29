/*
 * Decides the folder's path once, at construction, and creates the folder only when Path() or
 * File() is first called. Resolve tries its sources in order and creates nothing; Path() does the
 * disk work behind a flag, so later calls just return the stored path.
 */
#include "Engine/Storage/DataFolder.h"

#include <cstdlib>
#include <system_error>

#include "Engine/Log/Log.h"
#include "Engine/Storage/FileUtil.h"

namespace engine {

std::optional<std::string> DataFolder::ProcessEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::filesystem::path DataFolder::Resolve(const std::filesystem::path& explicitPath,
                                          const EnvLookup& env) {
  if (!explicitPath.empty()) return explicitPath;
  // An empty variable counts as unset, as the XDG rules say.
  auto get = [&](const char* name) -> std::optional<std::string> {
    auto value = env(name);
    if (value && value->empty()) return std::nullopt;
    return value;
  };
  // Used exactly as given, with no application subfolder added, unlike the two below.
  if (auto dir = get("CUBERUN_DATA_DIR")) return *dir;
  if (auto xdg = get("XDG_DATA_HOME")) return std::filesystem::path(*xdg) / "cuberun";
  if (auto home = get("HOME")) return std::filesystem::path(*home) / ".local/share/cuberun";
  Log::Warning("DataFolder: no HOME, using ./cuberun-data");
  return std::filesystem::path("cuberun-data");
}

DataFolder::DataFolder(const std::filesystem::path& explicitPath, const EnvLookup& env)
    : path_(Resolve(explicitPath, env)) {}

const std::filesystem::path& DataFolder::Path() const {
  if (!created_) {
    // Set before the attempt, so a failure is neither retried nor logged again; callers get the
    // path even then.
    created_ = true;
    if (const auto ec = FileUtil::CreatePrivateDirectories(path_)) {
      Log::Error("DataFolder: cannot create " + path_.string() + ": " + ec.message());
    } else if (const int removed = FileUtil::RemoveStaleTemporaries(path_); removed > 0) {
      Log::Info("DataFolder: removed " + std::to_string(removed) +
                " temporary files left by interrupted writes");
    }
  }
  return path_;
}

}  // namespace engine

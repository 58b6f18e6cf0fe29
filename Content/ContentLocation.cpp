/*
 * Picks the content folder by testing places around the executable for two expected subfolders.
 * The choice sits in one mutex-guarded state: Use sets it outright, otherwise the first Directory
 * call searches and keeps the result. A later Use still replaces it.
 */
#include "Content/ContentLocation.h"

#include <mutex>
#include <system_error>

#ifndef CUBERUN_INSTALLED_CONTENT
// The installed content relative to the installed executable's folder (set by the build
// from the install directories).
#define CUBERUN_INSTALLED_CONTENT "../share/cuberun/Content"
#endif

namespace {

struct State {
  std::mutex lock;
  std::optional<std::filesystem::path> folder;  // nullopt: not decided yet
};

State& Current() {
  // Built on the first call, so static initialisers elsewhere can already use it.
  static State state;
  return state;
}

}  // namespace

std::vector<std::filesystem::path> ContentLocation::Candidates(const std::filesystem::path& executable) {
  const std::filesystem::path dir = executable.parent_path();
  // For /opt/bin/cuberun: /opt/bin/Content, then /opt/share/cuberun/Content with the default
  // define, then /opt/Content.
  return {dir / "Content", (dir / CUBERUN_INSTALLED_CONTENT).lexically_normal(),
          (dir / ".." / "Content").lexically_normal()};
}

bool ContentLocation::HoldsContent(const std::filesystem::path& folder) {
  // The error_code overloads turn a missing or unreadable folder into false instead of an
  // exception.
  std::error_code ec;
  return std::filesystem::is_directory(folder / "Levels", ec) &&
         std::filesystem::is_directory(folder / "Resources" / "Nimbo", ec);
}

std::optional<std::filesystem::path> ContentLocation::Find(const std::filesystem::path& given,
                                                           const std::filesystem::path& executable) {
  if (!given.empty()) {
    if (HoldsContent(given)) return given;
    return std::nullopt;
  }
  for (const auto& candidate : Candidates(executable)) {
    if (HoldsContent(candidate)) return candidate;
  }
  return std::nullopt;
}

std::filesystem::path ContentLocation::RunningExecutable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

void ContentLocation::Use(std::filesystem::path folder) {
  std::lock_guard lock(Current().lock);
  Current().folder = std::move(folder);
}

std::filesystem::path ContentLocation::Directory() {
  State& state = Current();
  std::lock_guard lock(state.lock);
  // A failed search stores an empty path, which still counts as decided, so later calls don't
  // search again.
  if (!state.folder) state.folder = Find({}, RunningExecutable()).value_or(std::filesystem::path());
  return *state.folder;
}

#pragma once
// Where the application keeps its files: the command-line path, else $CUBERUN_DATA_DIR,
// else $XDG_DATA_HOME/cuberun, else $HOME/.local/share/cuberun. Created on first use, 0700.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class DataFolder {
 public:
  // Answers an environment variable (tests pass their own).
  using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

  static std::optional<std::string> ProcessEnv(const char* name);

  // Empty explicitPath: decide from the environment.
  static std::filesystem::path Resolve(const std::filesystem::path& explicitPath = {},
                                       const EnvLookup& env = ProcessEnv);

  explicit DataFolder(const std::filesystem::path& explicitPath = {},
                      const EnvLookup& env = ProcessEnv);

  // The folder, created for its owner alone if it does not exist yet (a failure is logged
  // once). The first use also removes the temporaries of interrupted writes.
  const std::filesystem::path& Path() const;
  // A file in the folder.
  std::filesystem::path File(std::string_view name) const { return Path() / name; }

 private:
  std::filesystem::path path_;
  mutable bool created_ = false;
};

}  // namespace engine

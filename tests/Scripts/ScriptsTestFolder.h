/*
 * Gives a test an empty directory of its own and removes it with the object; process id and
 * counter keep names apart, within one run and between runs side by side.
 */
#pragma once
// A temporary data folder that outlives one engine, for tests that restart the application.
#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

class ScriptsTestFolder {
 public:
  ScriptsTestFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("cuberun-scripts-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScriptsTestFolder() {
    // The error_code overload does not throw, and an exception leaving a destructor would end the
    // process.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScriptsTestFolder(const ScriptsTestFolder&) = delete;
  ScriptsTestFolder& operator=(const ScriptsTestFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

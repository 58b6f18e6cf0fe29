#pragma once
// Temporary folders and runs of the real cuberun binary for the black-box tests.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/Support/TempFolder.h"

namespace cuberun::testing {

using test_support::TempFolder;

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file) << text;
}

inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

inline std::filesystem::path CuberunBinary() {
  return std::filesystem::path(CUBERUN_TEST_BINARY_DIR) / "App" / "cuberun";
}

struct RunResult {
  int status = -1;  // exit status
  std::string out, err;
};

// Runs `prefix` (e.g. "xvfb-run -a") `binary` `args` with stdout and stderr kept in `scratch`.
inline RunResult RunProgram(const std::filesystem::path& binary, const std::vector<std::string>& args,
                            const std::filesystem::path& scratch, const std::string& prefix = {}) {
  static int counter = 0;
  const std::string tag = std::to_string(++counter);
  const auto outFile = scratch / ("stdout-" + tag), errFile = scratch / ("stderr-" + tag);
  std::string command = prefix.empty() ? "" : prefix + " ";
  command += Quote(binary.string());
  for (const auto& a : args) command += " " + Quote(a);
  command += " >" + Quote(outFile.string()) + " 2>" + Quote(errFile.string());
  const int raw = std::system(command.c_str());
  RunResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFile(outFile);
  r.err = ReadFile(errFile);
  return r;
}

inline RunResult RunCuberun(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                            const std::string& prefix = {}) {
  return RunProgram(CuberunBinary(), args, scratch, prefix);
}

// A program started in the background with stdout and stderr in files, for tests that
// must act on it while it runs (signals, servers). Killed at the end if still running.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::filesystem::path& binary, const std::vector<std::string>& args,
                    const std::filesystem::path& outFile, const std::filesystem::path& errFile) {
    std::vector<std::string> all = {binary.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, binary.c_str(), &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
  }
  ~BackgroundProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  bool started() const { return pid_ > 0; }
  void Signal(int signal) const { ::kill(pid_, signal); }
  // The process's own peak resident size so far (VmHWM), 0 once it has ended. Unlike the
  // children's rusage it never includes the memory of the test process that started it.
  long PeakKilobytes() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
  }
  // Waits like Wait, keeping the largest PeakKilobytes seen in `peak`.
  int WaitWatchingMemory(long& peak, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
      peak = std::max(peak, PeakKilobytes());
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      if (std::chrono::steady_clock::now() > end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }
  // The raw wait status; -1 when the process was not started or did not end in time.
  int Wait(std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      if (std::chrono::steady_clock::now() > end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
};

// Polls `file` until it holds `text` or `limit` passes.
inline bool WaitForText(const std::filesystem::path& file, const std::string& text,
                        std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (ReadFile(file).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// What a run's log depends on besides its seed, clock start, data folder and input: how long
// the OS took to refuse a connection, and the data folder's own path.
inline std::string WithoutMachineDetails(const std::string& text) {
  static const std::regex connect(R"(after \d+ ms)");
  static const std::regex folder(R"(data folder \S+)");
  return std::regex_replace(std::regex_replace(text, connect, "after <n> ms"), folder, "data folder <dir>");
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace cuberun::testing

#pragma once
// Temporary folders and runs of the real cuberun binary for the black-box tests.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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

// Runs `prefix` (e.g. "xvfb-run -a") cuberun `args` with stdout and stderr kept in `scratch`.
inline RunResult RunCuberun(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                            const std::string& prefix = {}) {
  static int counter = 0;
  const std::string tag = std::to_string(++counter);
  const auto outFile = scratch / ("stdout-" + tag), errFile = scratch / ("stderr-" + tag);
  std::string command = prefix.empty() ? "" : prefix + " ";
  command += Quote(CuberunBinary().string());
  for (const auto& a : args) command += " " + Quote(a);
  command += " >" + Quote(outFile.string()) + " 2>" + Quote(errFile.string());
  const int raw = std::system(command.c_str());
  RunResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFile(outFile);
  r.err = ReadFile(errFile);
  return r;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace cuberun::testing

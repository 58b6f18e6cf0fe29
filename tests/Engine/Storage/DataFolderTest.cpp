/*
 * Checks how the data folder is chosen, created and tidied. The precedence cases feed a map in
 * place of the real environment, so the variables of the machine do not matter; the other cases
 * work on real files below a temporary folder. Path() is the call that acts: it creates the
 * missing directories and sweeps old temporary files, so each test sets up its files and file mode
 * mask before calling it.
 */
#include "Engine/Storage/DataFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <cstring>
#include <map>

#include "Engine/Storage/FileUtil.h"

#include "tests/Support/TempFolder.h"

namespace engine {
namespace {

// The lambda owns the map, so the lookup outlives the temporary it was built from. A missing name
// answers nullopt and an empty value answers an empty string, which lets the cases tell the two
// apart.
DataFolder::EnvLookup Env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(DataFolderTest, ResolvesInOrderOfPrecedence) {
  struct Case {
    const char* name;
    std::filesystem::path explicitPath;
    std::map<std::string, std::string> env;
    std::filesystem::path expected;
  };
  const std::map<std::string, std::string> all = {
      {"CUBERUN_DATA_DIR", "/env/dir"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}};
  // The first two sources are taken as they stand, while the XDG and HOME ones get a suffix:
  // "/xdg" becomes "/xdg/cuberun".
  const Case cases[] = {
      {"command line wins", "/cli/dir", all, "/cli/dir"},
      {"env var next", "", all, "/env/dir"},
      {"then XDG", "", {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}}, "/xdg/cuberun"},
      {"empty XDG is unset", "", {{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}},
       "/home/u/.local/share/cuberun"},
      {"then HOME", "", {{"HOME", "/home/u"}}, "/home/u/.local/share/cuberun"},
      {"empty env var is unset", "", {{"CUBERUN_DATA_DIR", ""}, {"HOME", "/h"}},
       "/h/.local/share/cuberun"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DataFolder::Resolve(c.explicitPath, Env(c.env)), c.expected) << c.name;
  }
}

TEST(DataFolderTest, CreatesTheFolderOnFirstUse) {
  test_support::TempFolder tmp;
  // Neither a nor b exists yet, so creating the root has to create its parents too.
  const auto root = tmp / "a/b/cuberun";
  DataFolder folder({}, Env({{"CUBERUN_DATA_DIR", root.string()}}));
  EXPECT_FALSE(std::filesystem::exists(root));
  EXPECT_EQ(folder.Path(), root);
  EXPECT_TRUE(std::filesystem::is_directory(root));
  EXPECT_EQ(folder.File("remoteConfig.json"), root / "remoteConfig.json");
}

// Masking with perms::all (0777) drops the set-id and sticky bits, so the comparisons cover the
// read, write and execute bits.
std::filesystem::perms Mode(const std::filesystem::path& path) {
  return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
}

TEST(DataFolderTest, NewFoldersAndFilesAreTheOwnersAlone) {
  test_support::TempFolder tmp;
  const auto root = tmp / "made/cuberun";
  // Under this mask default modes would come out as 0755 and 0644, so the 0700 and 0600 expected
  // below cannot come from a strict mask in the environment.
  const mode_t oldMask = ::umask(0022);
  DataFolder folder(root);
  folder.Path();
  ASSERT_TRUE(FileUtil::WriteTextAtomic(folder.File("cache.json"), "{}"));
  ::umask(oldMask);
  EXPECT_EQ(Mode(root), std::filesystem::perms::owner_all);
  EXPECT_EQ(Mode(tmp / "made"), std::filesystem::perms::owner_all);
  EXPECT_EQ(Mode(root / "cache.json"),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A process id that no process holds (a child that has exited and been reaped).
pid_t GonePid() {
  const pid_t pid = ::fork();
  // _exit skips the exit handlers and stream flushes that the child inherited from the test
  // process.
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST(DataFolderTest, FirstUseRemovesOnlyStaleTemporaries) {
  using namespace std::chrono;
  test_support::TempFolder tmp;
  const std::string gone = std::to_string(GonePid());
  const std::string alive = std::to_string(::getpid());
  struct Case {
    const char* name;
    std::chrono::seconds age;
    bool removed;
  };
  const Case cases[] = {
      {"prefs.json.tmp-GONE-0", minutes(2), true},           // its writer was killed
      {"remoteConfig.json.tmp-GONE-3", minutes(2), true},
      {"sub/remoteConfig.json.tmp-GONE-5", minutes(2), false},  // only the folder itself
      {"prefs.json.tmp-GONE-1", seconds(0), false},          // may be a write just made
      {"prefs.json.tmp-ALIVE-2", minutes(2), false},         // its writer may be writing
      {"prefs.json.tmp-ALIVE-4", hours(2), true},            // no write takes that long
      {"notes.tmp-draft", hours(2), false},                  // not one of ours
      {"prefs.json", hours(2), false},
  };
  // Swaps the marker for a real process id, so with id 4711 "prefs.json.tmp-GONE-0" becomes
  // "prefs.json.tmp-4711-0". Names without a marker pass unchanged.
  auto pathOf = [&](std::string name) {
    for (const auto& [mark, pid] : {std::pair{"GONE", gone}, std::pair{"ALIVE", alive}}) {
      if (auto at = name.find(mark); at != std::string::npos) name.replace(at, std::strlen(mark), pid);
    }
    return tmp / name;
  };
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const auto& c : cases) {
    const auto path = pathOf(c.name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "partial";
    // The stream above is a temporary and has closed by now; a later write would set the time back
    // to the present.
    std::filesystem::last_write_time(path, now - c.age);
  }
  DataFolder folder(tmp.path());
  folder.Path();
  for (const auto& c : cases) {
    EXPECT_EQ(std::filesystem::exists(pathOf(c.name)), !c.removed) << c.name;
  }
}

}  // namespace
}  // namespace engine

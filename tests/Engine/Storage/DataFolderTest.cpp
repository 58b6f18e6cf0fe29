#include "Engine/Storage/DataFolder.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/Support/TempFolder.h"

namespace engine {
namespace {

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
  const auto root = tmp / "a/b/cuberun";
  DataFolder folder({}, Env({{"CUBERUN_DATA_DIR", root.string()}}));
  EXPECT_FALSE(std::filesystem::exists(root));
  EXPECT_EQ(folder.Path(), root);
  EXPECT_TRUE(std::filesystem::is_directory(root));
  EXPECT_EQ(folder.File("remoteConfig.json"), root / "remoteConfig.json");
}

}  // namespace
}  // namespace engine

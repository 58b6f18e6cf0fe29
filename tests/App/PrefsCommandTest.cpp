// `cuberun prefs`: a tester's edits reach the store the game reads, and mistakes are
// refused without touching it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "App/cuberun/PrefsCommand.h"
#include "Engine/Storage/SettingsStore.h"
#include "tests/App/AppTestSupport.h"

namespace cuberun {
namespace {

using testing::TempFolder;

struct Outcome {
  int status;
  std::string out, err;
};

Outcome Prefs(const TempFolder& folder, std::vector<std::string> words) {
  words.push_back("--data-dir");
  words.push_back(folder.path().string());
  std::vector<std::string_view> args(words.begin(), words.end());
  std::ostringstream out, err;
  const int status = PrefsCommand::Run(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(PrefsCommandTest, SetGetListDeleteRoundTrip) {
  TempFolder folder;
  EXPECT_EQ(Prefs(folder, {"set", "LEVELID", "int", "17"}).out, "LEVELID int 17\n");
  EXPECT_EQ(Prefs(folder, {"set", "allMoney", "float", "12.5"}).out, "allMoney float 12.5\n");
  EXPECT_EQ(Prefs(folder, {"set", "note", "string", "hello"}).out, "note string hello\n");
  EXPECT_EQ(Prefs(folder, {"set", "LEVELID", "int", "-4"}).status, 0);  // replaces

  EXPECT_EQ(Prefs(folder, {"get", "LEVELID"}).out, "LEVELID int -4\n");
  EXPECT_EQ(Prefs(folder, {"list"}).out, "LEVELID int -4\nallMoney float 12.5\nnote string hello\n");

  // The game's own store sees the same values.
  {
    engine::SettingsStore store(folder / "prefs.sqlite");
    EXPECT_EQ(store.GetInt("LEVELID"), -4);
    EXPECT_FLOAT_EQ(store.GetFloat("allMoney"), 12.5f);
    EXPECT_EQ(store.GetString("note"), "hello");
  }

  EXPECT_EQ(Prefs(folder, {"delete", "note"}).out, "note string hello\n");
  EXPECT_EQ(Prefs(folder, {"list"}).out, "LEVELID int -4\nallMoney float 12.5\n");
  const Outcome missing = Prefs(folder, {"get", "note"});
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.err.find("note"), std::string::npos);
  EXPECT_EQ(Prefs(folder, {"delete", "note"}).status, 3);
}

TEST(PrefsCommandTest, FloatsPrintSoThatTheyReadBackExactly) {
  TempFolder folder;
  Prefs(folder, {"set", "f", "float", "0.1"});
  const std::string line = Prefs(folder, {"get", "f"}).out;
  const std::string printed = line.substr(std::string("f float ").size());
  EXPECT_EQ(std::stof(printed), 0.1f);
}

TEST(PrefsCommandTest, UsageErrorsLeaveTheStoreAlone) {
  TempFolder folder;
  Prefs(folder, {"set", "LEVELID", "int", "3"});
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"show"},
      {"get"},
      {"list", "extra"},
      {"set", "LEVELID", "int"},
      {"set", "LEVELID", "int", "three"},
      {"set", "LEVELID", "int", "2147483648"},
      {"set", "LEVELID", "float", "inf"},
      {"set", "LEVELID", "bool", "1"},
      {"set", "", "int", "1"},
  };
  for (const auto& words : bad) {
    std::string line;
    for (const auto& w : words) line += w + " ";
    const Outcome o = Prefs(folder, words);
    EXPECT_EQ(o.status, 2) << line;
    EXPECT_NE(o.err.find("usage: cuberun prefs"), std::string::npos) << line;
  }
  EXPECT_EQ(Prefs(folder, {"list"}).out, "LEVELID int 3\n");
}

TEST(PrefsCommandTest, ReadingAFolderWithoutAStoreCreatesNothing) {
  TempFolder folder;
  const auto empty = folder / "never-played";
  std::vector<std::string_view> args = {"list", "--data-dir", empty.native()};
  std::ostringstream out, err;
  EXPECT_EQ(PrefsCommand::Run(args, out, err), 0);
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(std::filesystem::exists(empty));
}

}  // namespace
}  // namespace cuberun

// `cuberun prefs`: a tester's edits reach the store the game reads, and mistakes are
// refused without touching it.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "App/cuberun/PrefsCommand.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Storage/FileUtil.h"
#include "Engine/Storage/SettingsStore.h"
#include "Scripts/Progress/PlayerPrefsX.h"
#include "tests/App/AppTestSupport.h"

namespace cuberun {
namespace {

using testing::TempFolder;

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  testing::WriteFile(file, bytes);
}

// What a shell would see of one command: the exit status and the two output streams, kept apart so
// that a test can tell a result from a complaint. The statuses are 0 for done, 1 for a store that
// cannot be opened, 2 for a usage error and 3 for a key that get or delete does not find.
struct Outcome {
  int status;
  std::string out, err;
};

// Runs the command inside the test process on the given folder. The folder option goes after the
// words of the test, so it also follows array values and a string value such as "--help".
Outcome Prefs(const TempFolder& folder, std::vector<std::string> words) {
  words.push_back("--data-dir");
  words.push_back(folder.path().string());
  // The views are made after the last push_back: growing the vector moves its strings and would
  // leave earlier views dangling.
  std::vector<std::string_view> args(words.begin(), words.end());
  std::ostringstream out, err;
  const int status = PrefsCommand::Run(args, out, err);
  return {status, out.str(), err.str()};
}

// Each call is a separate run of the command, so values travel from one to the next only through
// the store in the folder.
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
    // The inner block closes this store before the next command opens the same file.
    engine::SettingsStore store(folder / "prefs.sqlite");
    EXPECT_EQ(store.GetInt("LEVELID"), -4);
    EXPECT_FLOAT_EQ(store.GetFloat("allMoney"), 12.5f);
    EXPECT_EQ(store.GetString("note"), "hello");
  }

  // Delete prints the entry it removed, in the same form as get, so the tester sees the value that
  // is gone.
  EXPECT_EQ(Prefs(folder, {"delete", "note"}).out, "note string hello\n");
  EXPECT_EQ(Prefs(folder, {"list"}).out, "LEVELID int -4\nallMoney float 12.5\n");
  // A missing key has its own status, 3, which a script can tell apart from a mistyped command.
  const Outcome missing = Prefs(folder, {"get", "note"});
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.err.find("note"), std::string::npos);
  EXPECT_EQ(Prefs(folder, {"delete", "note"}).status, 3);
}

// 0.1 has no exact binary form, so the printed digits must be enough to lead stof back to the very
// same float.
TEST(PrefsCommandTest, FloatsPrintSoThatTheyReadBackExactly) {
  TempFolder folder;
  Prefs(folder, {"set", "f", "float", "0.1"});
  const std::string line = Prefs(folder, {"get", "f"}).out;
  // Cuts off the key and type. The newline stays at the end, where stof stops reading.
  const std::string printed = line.substr(std::string("f float ").size());
  EXPECT_EQ(std::stof(printed), 0.1f);
}

TEST(PrefsCommandTest, UsageErrorsLeaveTheStoreAlone) {
  TempFolder folder;
  Prefs(folder, {"set", "LEVELID", "int", "3"});
  // The limits are those of the stored types: 2147483648 is one above the largest 32-bit int, and
  // 1e39 is beyond the largest float, about 3.4e38. In an array one bad element refuses the whole
  // command: -3e38 fits, but 4e38 after it does not.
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
      {"set", "LEVELID", "float", "1e39"},
      {"set", "LEVELID", "intarray", "1", "2.5"},
      {"set", "LEVELID", "intarray", "1,2"},
      {"set", "LEVELID", "vec3array", "1,2"},
      {"set", "LEVELID", "vec3array", "1,2,3,4"},
      {"set", "LEVELID", "floatarray", "x"},
      {"set", "LEVELID", "floatarray", "-3e38", "4e38"},
  };
  for (const auto& words : bad) {
    std::string line;
    for (const auto& w : words) line += w + " ";
    const Outcome o = Prefs(folder, words);
    EXPECT_EQ(o.status, 2) << line;
    EXPECT_NE(o.err.find("usage: cuberun prefs"), std::string::npos) << line;
  }
  // One look after the loop covers all the rows, since a partly applied command would have changed
  // the 3 or added a key.
  EXPECT_EQ(Prefs(folder, {"list"}).out, "LEVELID int 3\n");
}

TEST(PrefsCommandTest, MistakesSayWhatIsWrongWithTheValue) {
  TempFolder folder;
  struct Case {
    std::vector<std::string> words;
    const char* says;
  };
  // The message quotes the smallest wrong part. "1,2" has too few numbers, so the whole word is
  // named; in "1,2,5e40" the count is right and only 5e40 is blamed.
  const Case cases[] = {
      {{"set", "k", "float", "1e39"}, "'1e39' is out of single-precision range"},
      {{"set", "k", "float", "-1e39"}, "out of single-precision range"},
      {{"set", "k", "float", "nan"}, "'nan' is not a finite number"},
      {{"set", "k", "int", "2147483648"}, "is not a 32-bit whole number"},
      {{"set", "k", "vec3array", "1,2"}, "'1,2' is not three numbers x,y,z"},
      {{"set", "k", "vec3array", "1,2,5e40"}, "'5e40' is out of single-precision range"},
  };
  for (const auto& c : cases) {
    const Outcome o = Prefs(folder, c.words);
    EXPECT_EQ(o.status, 2) << c.says;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
  }
}

TEST(PrefsCommandTest, HelpPrintsTheUsageWithEveryExitStatus) {
  TempFolder folder;
  for (const char* flag : {"--help", "-h"}) {
    const Outcome o = Prefs(folder, {flag});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_NE(o.out.find("usage: cuberun prefs"), std::string::npos);
    for (const char* status : {"0 done", "1 the store", "2 a usage error", "3 get or delete"}) {
      EXPECT_NE(o.out.find(status), std::string::npos) << status;
    }
  }
  // Asking for help must not open the store, because opening it for writing would leave a file in
  // this empty folder.
  EXPECT_FALSE(std::filesystem::exists(folder / "prefs.sqlite"));
  // After a type, "--help" is a value to be stored and no longer a request for the usage.
  EXPECT_EQ(Prefs(folder, {"set", "note", "string", "--help"}).out, "note string --help\n");
}

// The arrays the tool writes are what the game reads, and what the game writes the tool
// shows, both through the game's own PlayerPrefsX.
TEST(PrefsCommandTest, SavedArraysRoundTripWithTheGamesCodec) {
  using engine::Vector3;
  // One row drives both directions. Only the list that matches the type is used, ints or vectors,
  // and a null stored text skips the check of the exact format.
  struct Case {
    std::vector<std::string> values;  // words after the type
    const char* type;
    std::vector<int> ints;
    std::vector<Vector3> vectors;
    const char* stored;  // the store's text (the game's format)
  };
  // The extremes test exactness: both ends of the 32-bit range, the largest float, negative zero,
  // and 1e-45, which reads as the smallest float above zero. An array without elements is legal
  // too.
  const Case cases[] = {
      {{"1", "1", "1", "1", "1"}, "intarray", {1, 1, 1, 1, 1}, {}, "AQEAAAABAAAAAQAAAAEAAAABAAAA"},
      {{"1", "2"}, "intarray", {1, 2}, {}, "AQEAAAACAAAA"},
      {{}, "intarray", {}, {}, "AQ=="},
      {{"-2147483648", "2147483647", "0"}, "intarray", {INT32_MIN, INT32_MAX, 0}, {}, nullptr},
      {{"1,0.5,-2"}, "vec3array", {}, {{1.f, 0.5f, -2.f}}, "BQAAgD8AAAA/AAAAwA=="},
      {{"0.1,-0,3.4028235e+38", "-1.5,2,1e-45"}, "vec3array", {},
       {{0.1f, -0.f, 3.4028235e38f}, {-1.5f, 2.f, 1e-45f}}, nullptr},
      {{"1"}, "floatarray", {}, {}, "AAAAgD8="},
  };
  for (const auto& c : cases) {
    // This line is also the output expected from set, get and list, so the values in the table
    // must be spelled just as the tool prints them, for example "3.4028235e+38" with its plus
    // sign.
    std::string line = std::string("k ") + c.type;
    for (const auto& v : c.values) line += " " + v;
    SCOPED_TRACE(line);
    const bool isVectors = std::string(c.type) == "vec3array";

    TempFolder toGame;
    std::vector<std::string> words = {"set", "k", c.type};
    words.insert(words.end(), c.values.begin(), c.values.end());
    const Outcome set = Prefs(toGame, words);
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out, line + "\n");
    {
      // PlayerPrefsX takes no store argument and works on the running engine, so the driver must
      // live as long as the calls below. It starts after the tool has written the file.
      engine::HeadlessDriver game(toGame.path());
      if (c.stored) {
        EXPECT_EQ(game.engine().settings().GetString("k"), c.stored);
      }
      if (std::string(c.type) == "intarray") {
        EXPECT_EQ(PlayerPrefsX::GetIntArray("k", 7, 3), c.ints);
      }
      if (isVectors) {
        const auto read = PlayerPrefsX::GetVector3Array("k");
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(read.size(), c.vectors.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
          // Comparing bits and not values, because -0.f == 0.f is true and a lost sign would go
          // unnoticed.
          EXPECT_EQ(std::bit_cast<std::uint32_t>(read[i].x), std::bit_cast<std::uint32_t>(c.vectors[i].x));
          EXPECT_EQ(std::bit_cast<std::uint32_t>(read[i].y), std::bit_cast<std::uint32_t>(c.vectors[i].y));
          EXPECT_EQ(std::bit_cast<std::uint32_t>(read[i].z), std::bit_cast<std::uint32_t>(c.vectors[i].z));
        }
      }
    }

    if (std::string(c.type) == "floatarray") continue;  // the game saves no float arrays
    // A new folder for the other direction, so the answer cannot come from what the tool wrote
    // above.
    TempFolder fromGame;
    {
      engine::HeadlessDriver game(fromGame.path());
      if (isVectors) {
        PlayerPrefsX::SetVector3Array("k", c.vectors);
      } else {
        PlayerPrefsX::SetIntArray("k", c.ints);
      }
      // The array must be on disk before the tool reads the file, so the save is explicit and its
      // result is checked.
      ASSERT_TRUE(game.engine().settings().Save());
    }
    EXPECT_EQ(Prefs(fromGame, {"get", "k"}).out, line + "\n");
    // The key saved here must be the only entry: anything else in the store would add a line to
    // the list.
    EXPECT_EQ(Prefs(fromGame, {"list"}).out, line + "\n");
  }
}

// Arrays and strings share one kind of stored text, so the tool has to judge by content. Text that
// does not hold a known type and whole elements must be shown unchanged as a string: six bytes
// after the type, for instance, are one and a half 32-bit numbers.
TEST(PrefsCommandTest, TextThatIsNoWholeArrayStaysAString) {
  TempFolder folder;
  const char* texts[] = {"hello", "AQEAAAACAA==" /* 1 + 6 bytes */, "CQEAAAA=" /* type 9 */, ""};
  for (const char* text : texts) {
    Prefs(folder, {"set", "k", "string", text});
    EXPECT_EQ(Prefs(folder, {"get", "k"}).out, std::string("k string ") + text + "\n");
  }
}

// Directory iteration has no defined order, so the names are sorted to make two listings
// comparable.
std::vector<std::string> FolderNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Looking must not change anything: no damaged store moved aside, no lock or log files left,
// and a folder the reader may not write is fine.
TEST(PrefsCommandTest, ListAndGetChangeNothing) {
  TempFolder valid;
  Prefs(valid, {"set", "LEVELID", "int", "5"});
  TempFolder damaged;
  // These bytes do not begin with a SQLite header, so the file cannot be opened as a database.
  WriteBytes(damaged / "prefs.sqlite", std::string(3000, '\x7f'));

  struct Case {
    const char* name;
    const TempFolder& folder;
    int listStatus, getStatus;
  };
  const Case cases[] = {{"valid", valid, 0, 0}, {"damaged", damaged, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto names = FolderNames(c.folder.path());
    // Names and contents are both recorded: the names reveal a file that was moved or left behind,
    // the bytes a store that was rewritten in place.
    const auto bytes = engine::FileUtil::ReadText(c.folder / "prefs.sqlite");
    // Without write permission on the folder, entries in it cannot be created, renamed or deleted,
    // but the store can still be found and read.
    std::filesystem::permissions(c.folder.path(), std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::owner_exec);
    const Outcome list = Prefs(c.folder, {"list"});
    const Outcome get = Prefs(c.folder, {"get", "LEVELID"});
    // Given back before the checks, so that the folder can be cleaned up whatever they find.
    std::filesystem::permissions(c.folder.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(list.status, c.listStatus) << list.err;
    EXPECT_EQ(get.status, c.getStatus) << get.err;
    if (c.getStatus == 0) {
      EXPECT_EQ(get.out, "LEVELID int 5\n");
    }
    if (c.getStatus == 1) {
      EXPECT_NE(get.err.find("cannot open"), std::string::npos);
    }
    EXPECT_EQ(FolderNames(c.folder.path()), names);
    EXPECT_EQ(engine::FileUtil::ReadText(c.folder / "prefs.sqlite"), bytes);
  }
}

// Listing a folder that does not exist is a success with no output, not an error. The helper is
// bypassed because it passes a folder that already exists.
TEST(PrefsCommandTest, ReadingAFolderWithoutAStoreCreatesNothing) {
  TempFolder folder;
  const auto empty = folder / "never-played";
  // native() returns a reference to the string inside the path, so the view stays valid as long as
  // that path does.
  std::vector<std::string_view> args = {"list", "--data-dir", empty.native()};
  std::ostringstream out, err;
  EXPECT_EQ(PrefsCommand::Run(args, out, err), 0);
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(std::filesystem::exists(empty));
}

}  // namespace
}  // namespace cuberun

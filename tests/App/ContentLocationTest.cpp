// The game finds its content at run time wherever the binary was copied or installed, and
// without content stops at once with one message instead of a start full of errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Content/ContentLocation.h"
#include "tests/App/AppTestSupport.h"

namespace cuberun {
namespace {

namespace fs = std::filesystem;
using testing::CuberunBinary;
using testing::Lines;
using testing::Quote;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempFolder;

// Lays out copies of the binary and its content in scratch folders, runs the copy, and judges it
// by exit status, log and error text. CopyContent and CopyBinary build a layout, RunProgram starts
// it, and the test then reads the log or the captured error output. A second group of checks runs
// a binary that has no content to find. The last test calls ContentLocation directly, without a
// process, to pin down the search order that the layouts rely on.
const fs::path kSourceContent = CUBERUN_CONTENT_DIR;

// An empty part is found in any text, so a check with one would prove nothing.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What a shipped content folder holds (the scene builders' sources are no content).
void CopyContent(const fs::path& to) {
  // Must come first: fs::copy creates the last folder of its target but not the missing parents
  // above it.
  fs::create_directories(to);
  // Without the recursive option, files in subfolders would be left out. Existing files are not
  // overwritten but make fs::copy throw, so fill a target once.
  for (const char* part : {"Levels", "Resources"})
    fs::copy(kSourceContent / part, to / part, fs::copy_options::recursive);
}

fs::path CopyBinary(const fs::path& dir) {
  // copy_file creates no folders, and it throws if a cuberun is already there.
  fs::create_directories(dir);
  fs::copy_file(CuberunBinary(), dir / "cuberun");
  return dir / "cuberun";
}

TEST(ContentLocationTest, ACopiedBinaryRunsWithTheContentItFinds) {
  struct Case {
    const char* layout;
    // Lays the files out under the scratch folder; answers the binary and extra arguments.
    std::function<fs::path(const fs::path&, std::vector<std::string>&)> setUp;
  };
  const Case cases[] = {
      {"Content beside the executable",
       [](const fs::path& root, std::vector<std::string>&) {
         // The first place searched: for bin/cuberun that is bin/Content.
         CopyContent(root / "bin" / "Content");
         return CopyBinary(root / "bin");
       }},
      {"bin/ and Content/ side by side",
       [](const fs::path& root, std::vector<std::string>&) {
         // The last of the three places searched: one level above bin.
         CopyContent(root / "Content");
         return CopyBinary(root / "bin");
       }},
      {"--content names a folder elsewhere",
       [](const fs::path& root, std::vector<std::string>& args) {
         // None of the searched places, so the run can succeed only through --content.
         CopyContent(root / "assets" / "game");
         args = {"--content", (root / "assets" / "game").string()};
         return CopyBinary(root / "bin");
       }},
      {"installed with cmake --install",
       [](const fs::path& root, std::vector<std::string>&) {
         // Only standard output is dropped; what the install writes to standard error still shows
         // in the test log.
         const std::string command = Quote(CUBERUN_CMAKE_COMMAND) + " --install " + Quote(CUBERUN_TEST_BINARY_DIR) +
                                     " --prefix " + Quote((root / "prefix").string()) + " >/dev/null";
         // EXPECT, not ASSERT: a fatal check returns void, which this lambda, returning a path,
         // cannot do.
         EXPECT_EQ(std::system(command.c_str()), 0);
         EXPECT_TRUE(fs::exists(root / "prefix" / "bin" / "cuberun-api-server"));
         EXPECT_TRUE(fs::exists(root / "prefix" / "share" / "cuberun" / "apiserver-fixtures"));
         return root / "prefix" / "bin" / "cuberun";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    TempFolder scratch;
    std::vector<std::string> args;
    // Runs before the common options are added, because a layout may assign args and would wipe
    // them.
    const fs::path binary = c.setUp(scratch.path(), args);
    const auto log = scratch / "run.log";
    args.insert(args.end(), {"--headless", "--offline", "--level", "7", "--frames", "30", "--data-dir",
                             (scratch / "data").string(), "--log", log.string()});
    const testing::RunResult r = RunProgram(binary, args, scratch.path());
    // Fatal, so a failed layout ends the whole test and the layouts after it are not tried.
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = ReadFile(log);
    EXPECT_TRUE(Contains(text, "levelNumber 7")) << text;
    EXPECT_FALSE(Contains(text, "cannot open")) << text;  // every level file and asset was there
  }
}

TEST(ContentLocationTest, WithoutContentTheGameStopsWithOneMessage) {
  TempFolder scratch;
  // Nothing is placed in bin/Content, share/cuberun/Content or Content under the scratch folder,
  // so the search comes up empty.
  const fs::path binary = CopyBinary(scratch / "bin");
  fs::create_directories(scratch / "empty" / "Levels");  // half a content folder is none
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{}, "cannot find the game's content"},
      {{"--content", (scratch / "empty").string()}, "holds no game content"},
      {{"--content", (scratch / "missing").string()}, "holds no game content"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--headless", "--frames", "5", "--data-dir", (scratch / "data").string()});
    const testing::RunResult r = RunProgram(binary, args, scratch.path());
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    EXPECT_TRUE(Contains(r.err, "--content")) << r.err;  // says how to name it
    // The three cases share this folder, so one run that creates it makes the later cases fail
    // here too.
    EXPECT_FALSE(fs::exists(scratch / "data"));  // stopped before it touched anything
  }
}

TEST(ContentLocationTest, SearchOrderPrefersTheFolderBesideTheExecutable) {
  TempFolder scratch;
  // No such file is created: the search works from the path alone.
  const fs::path exe = scratch / "prefix" / "bin" / "cuberun";
  EXPECT_EQ(ContentLocation::Candidates(exe),
            (std::vector<fs::path>{scratch / "prefix" / "bin" / "Content",
                                   scratch / "prefix" / "share" / "cuberun" / "Content",
                                   scratch / "prefix" / "Content"}));
  // The less preferred folder is filled first. The other way round, the one beside the executable
  // would win both times and the fallback would go untested.
  CopyContent(scratch / "prefix" / "Content");
  EXPECT_EQ(ContentLocation::Find({}, exe), scratch / "prefix" / "Content");
  CopyContent(scratch / "prefix" / "bin" / "Content");
  EXPECT_EQ(ContentLocation::Find({}, exe), scratch / "prefix" / "bin" / "Content");
  // A folder given explicitly is taken or refused, never replaced by a found one.
  EXPECT_EQ(ContentLocation::Find(scratch / "nowhere", exe), std::nullopt);
}

}  // namespace
}  // namespace cuberun

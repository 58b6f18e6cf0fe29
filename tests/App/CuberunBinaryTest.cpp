// The real cuberun binary, run the way testers, bots and CI run it: exit statuses and
// messages, a headless boot into level 1, and a replay that repeats a recorded run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Engine/Storage/SettingsStore.h"
#include "tests/App/AppTestSupport.h"

namespace cuberun {
namespace {

using testing::Lines;
using testing::ReadFile;
using testing::RunResult;
using testing::RunCuberun;
using testing::TempFolder;
using testing::WithoutMachineDetails;
using testing::WriteFile;

// Starts the binary as a separate process in each test, then checks its exit status, its output
// and what it left on disk. State passes between processes through the data folder: a game run
// saves there, and the prefs commands read or edit the same store afterwards or beforehand.
// Expected statuses are 0 for success, 1 for a run that cannot start, 2 for bad options or input,
// and 3 for a setting that is not there. The replay test builds on all of this by comparing the
// complete traces of two runs.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CuberunBinaryTest, BadOptionsAndHelpExitWithTheirStatus) {
  TempFolder scratch;
  const RunResult help = RunCuberun({"--help"}, scratch.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(Contains(help.out, "usage: cuberun"));

  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The last date is well formed but impossible, as February has no 30th: the calendar is checked
  // as well as the pattern.
  const Case cases[] = {
      {{"--headless", "--frames", "many"}, "--frames"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--headless", "--screenshot", "x.png"}, "--screenshot"},
      {{"--headless", "--clock", "2026-02-30T10:00:00"}, "--clock needs a local date and time"},
  };
  for (const Case& c : cases) {
    const RunResult r = RunCuberun(c.args, scratch.path());
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
  }
}

TEST(CuberunBinaryTest, FailuresToStartExitWithOneAndSayWhy) {
  TempFolder scratch;
  // A plain file where a folder is needed fails for root too, which a missing write permission
  // would not.
  const auto notAFolder = scratch / "plain-file";
  WriteFile(notAFolder, "x");
  struct Case {
    // Goes to RunCuberun with the arguments. The env -u entries drop the display variables, so
    // those cases find no display even on a developer's desktop.
    std::string prefix;
    std::vector<std::string> args;
    const char* message;
  };
  // Each case that could create a data folder names its own, d1 to d5. The two screenshot cases
  // have no display either, yet expect the screenshot message, so that check has to come before
  // the one for a display.
  const Case cases[] = {
      // Progress that cannot be saved is a failure, not a run that forgets everything.
      {"", {"--headless", "--frames", "5", "--data-dir", (notAFolder / "data").string()},
       "cannot use the data folder"},
      {"", {"--headless", "--frames", "5", "--data-dir", notAFolder.string()}, "cannot use the data folder"},
      {"", {"--headless", "--frames", "5", "--data-dir", (scratch / "d1").string(), "--log",
            (scratch / "missing" / "run.log").string()},
       "cannot open the log file"},
      {"", {"--headless", "--frames", "5", "--data-dir", (scratch / "d2").string(), "--record",
            (scratch / "missing" / "in.txt").string()},
       "cannot create the record file"},
      // Without a display SDL would open an invisible offscreen window and run on.
      {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy",
       {"--frames", "5", "--data-dir", (scratch / "d3").string()},
       "use --headless"},
      // Found before the window opens, not after a run that cannot leave its picture.
      {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy",
       {"--frames", "5", "--data-dir", (scratch / "d4").string(), "--screenshot",
        (scratch / "missing" / "shot.png").string()},
       "cannot write the screenshot"},
      {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy",
       {"--frames", "5", "--data-dir", (scratch / "d5").string(), "--screenshot", (notAFolder / "shot.png").string()},
       "cannot write the screenshot"},
  };
  for (const Case& c : cases) {
    const RunResult r = RunCuberun(c.args, scratch.path(), c.prefix);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
  }
}

TEST(CuberunBinaryTest, EveryExitStatusItEndsWithIsInTheHelp) {
  TempFolder scratch;
  const auto data = scratch / "data";
  // One run for each status, in order: 0 for a normal run, 1 for a log in a missing folder, 2 for
  // a negative frame count, 3 for an unknown key.
  const std::vector<std::string> runs[] = {
      {"--headless", "--offline", "--frames", "1", "--data-dir", data.string()},
      {"--headless", "--frames", "1", "--data-dir", data.string(), "--log", (scratch / "no" / "run.log").string()},
      {"--frames", "-1"},
      {"prefs", "get", "noSuchKey", "--data-dir", data.string()},
  };
  const std::string help = RunCuberun({"--help"}, scratch.path()).out;
  std::set<int> seen;
  for (const auto& args : runs) {
    const int status = RunCuberun(args, scratch.path()).status;
    seen.insert(status);
    // The line break and the spaces on both sides match a row of the status table, not a digit
    // elsewhere in the help; status 1 would not match a row for 10.
    EXPECT_TRUE(Contains(help, "\n  " + std::to_string(status) + "  ")) << "status " << status << " is not in\n" << help;
  }
  // The set drops duplicates, so two runs ending with the same status would leave three members
  // and fail here.
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
}

TEST(CuberunBinaryTest, AMalformedReplayLineStopsTheRunWithItsNumber) {
  TempFolder scratch;
  const auto script = scratch / "bad.txt";
  WriteFile(script, "# two good lines, then a bad one\n0 key R down\n1 key R up\n2 pointer down 0.5\n");
  const RunResult r = RunCuberun(
      {"--headless", "--frames", "10", "--data-dir", (scratch / "data").string(), "--replay", script.string()},
      scratch.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(Contains(r.err, "bad.txt:4: malformed input line")) << r.err;
  EXPECT_FALSE(std::filesystem::exists(scratch / "data" / "prefs.sqlite"));  // never started

  const RunResult missing = RunCuberun({"--headless", "--replay", (scratch / "none.txt").string()}, scratch.path());
  // A script that cannot be read gives 1, unlike the 2 for one that is read but malformed.
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(Contains(missing.err, "cannot read the replay file")) << missing.err;
}

TEST(CuberunBinaryTest, HeadlessRunFromTheBootSceneReachesLevelOneAndSavesIt) {
  TempFolder scratch;
  const auto data = scratch / "data";
  const auto log = scratch / "run.log";
  // Neither --level nor --offline is given, so the game takes its full boot path. 300 frames of
  // 1/60 s give it 5 seconds of game time.
  const RunResult r = RunCuberun(
      {"--headless", "--frames", "300", "--data-dir", data.string(), "--log", log.string()}, scratch.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = ReadFile(log);
  EXPECT_TRUE(Contains(text, "first scene 0"));
  EXPECT_TRUE(Contains(text, "Has Internet"));
  EXPECT_TRUE(Contains(text, "levelNumber 1"));
  EXPECT_TRUE(Contains(text, "headless run ended after 300 frames"));

  // A new process reads the value after the game has ended, which proves it reached the disk.
  const RunResult level = RunCuberun({"prefs", "get", "LEVELID", "--data-dir", data.string()}, scratch.path());
  EXPECT_EQ(level.status, 0) << level.err;
  EXPECT_EQ(level.out, "LEVELID int 1\n");
}

TEST(CuberunBinaryTest, OfflineBootWaitsOnTheNoConnectionPanel) {
  TempFolder scratch;
  const auto data = scratch / "data";
  const auto log = scratch / "run.log";
  const RunResult r = RunCuberun({"--headless", "--offline", "--seconds", "2", "--data-dir", data.string(),
                                  "--log", log.string()},
                                 scratch.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = ReadFile(log);
  EXPECT_TRUE(Contains(text, "No Internet"));
  // The boot must not get past the panel into a level. Runs that combine --offline with --level do
  // reach one, since they skip the boot scene.
  EXPECT_FALSE(Contains(text, "levelNumber"));
  EXPECT_TRUE(Contains(text, "after 120 frames"));  // 2 s of 1/60 s frames
}

TEST(CuberunBinaryTest, LevelOptionStartsAtThatLevelScene) {
  TempFolder scratch;
  const auto data = scratch / "data";
  const RunResult r = RunCuberun({"--headless", "--level", "7", "--frames", "5", "--data-dir", data.string()},
                                 scratch.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(RunCuberun({"prefs", "get", "LEVELID", "--data-dir", data.string()}, scratch.path()).out,
            "LEVELID int 7\n");
}

TEST(CuberunBinaryTest, StopConditionsCountFixedFrames) {
  TempFolder scratch;
  struct Case {
    std::vector<std::string> args;
    const char* ended;
  };
  // Seconds are divided by the frame time: 0.5 s at 1/60 s is 30 frames, and 1 s at 0.05 s is 20.
  // Since 0.05 has no exact binary form, the exact count also guards against a stray 21st frame.
  // In the last case 100 s would be 6000 frames, so the limit of 9 ends the run.
  const Case cases[] = {
      {{"--frames", "7"}, "after 7 frames"},
      {{"--seconds", "0.5"}, "after 30 frames"},  // the default 1/60 s frame
      {{"--seconds", "1", "--dt", "0.05"}, "after 20 frames"},
      {{"--frames", "9", "--seconds", "100"}, "after 9 frames"},  // whichever comes first
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new data folder for each case, data1 to data4, keeps one run's saves out of the next.
    std::vector<std::string> args = {"--headless", "--offline", "--data-dir",
                                     (scratch / ("data" + std::to_string(++n))).string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = RunCuberun(args, scratch.path());
    EXPECT_EQ(r.status, 0) << r.err;
    // No --log is given here, so the closing line is looked for on standard error.
    EXPECT_TRUE(Contains(r.err, std::string("headless run ended ") + c.ended)) << c.ended << "\n" << r.err;
  }
}

TEST(CuberunBinaryTest, APrefsEditReachesTheNextRun) {
  TempFolder scratch;
  const auto data = scratch / "data";
  const auto log = scratch / "run.log";
  // The data folder does not exist yet, so the edit has to work before the game has ever run.
  ASSERT_EQ(RunCuberun({"prefs", "set", "LEVELID", "int", "4", "--data-dir", data.string()}, scratch.path()).out,
            "LEVELID int 4\n");
  const RunResult r = RunCuberun({"--headless", "--frames", "120", "--data-dir", data.string(), "--log",
                                  log.string()},
                                 scratch.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(ReadFile(log), "levelNumber 4"));
  // Catches a run that starts at level 1 and moves to 4 later. As a substring it would match
  // levels 10 to 19 too.
  EXPECT_FALSE(Contains(ReadFile(log), "levelNumber 1"));
}


TEST(CuberunBinaryTest, ReplayOfARecordedRunRepeatsIt) {
  TempFolder scratch;
  const auto script = scratch / "script.txt";
  // Taps around the first level, the next-level key, more taps in level 2, then restart.
  WriteFile(script,
            "# the player's first minute\n"
            "40 pointer down 0.5 0.3\n"
            "41 pointer move 0.55 0.32\n"
            "44 pointer up 0.6 0.35\n"
            "100 key N down\n"
            "101 key N up\n"
            "\n"
            "160 pointer down 0.25 0.75\n"
            "162 pointer up 0.25 0.75\n"
            "200 key R down\n"
            "201 key R up\n");
  // Both runs start from the same data folder content (the device identifier lives there).
  // Dates come from the same clock start: the runs save and log the same ones.
  const std::string clock = "2026-03-01T09:00:00";
  const auto seedData = scratch / "seed-data";
  // Zero frames are enough to set up the data folder without playing anything.
  ASSERT_EQ(RunCuberun({"--headless", "--frames", "0", "--clock", clock, "--data-dir", seedData.string()},
                       scratch.path())
                .status,
            0);

  struct Run {
    std::string log, prefs, recording;
    std::map<std::string, std::string> files;  // the data folder's other files by name
  };
  // Plays one run under the given name and gathers its traces. Seed, clock and frame count are
  // fixed, so the replay file is the one input that differs between calls.
  auto run = [&](const std::string& name, const std::filesystem::path& replay) {
    const auto data = scratch / (name + "-data");
    // A copy for each run: in a shared folder the second would start from the level the first had
    // saved.
    std::filesystem::copy(seedData, data, std::filesystem::copy_options::recursive);
    const auto log = scratch / (name + ".log");
    const auto record = scratch / (name + "-input.txt");
    const RunResult r = RunCuberun({"--headless", "--frames", "360", "--seed", "77", "--clock", clock,
                                    "--data-dir", data.string(), "--log", log.string(), "--replay",
                                    replay.string(), "--record", record.string()},
                                   scratch.path());
    // Not fatal, because the lambda returns a Run; a failed run still yields whatever it left
    // behind.
    EXPECT_EQ(r.status, 0) << r.err;
    const RunResult prefs = RunCuberun({"prefs", "list", "--data-dir", data.string()}, scratch.path());
    Run result{ReadFile(log), prefs.out, ReadFile(record), {}};
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
      // The test below is for a name prefix, so files named after the store with a suffix are
      // skipped along with it.
      const std::string name = entry.path().filename().string();
      // The store is compared through its values: its pages and journal differ with equal content.
      if (name.starts_with(engine::SettingsStore::kFileName)) continue;
      result.files[name] = WithoutMachineDetails(ReadFile(entry.path()));
    }
    return result;
  };

  const Run first = run("first", script);
  // Fatal, because two runs in which nothing happened would compare equal and prove nothing.
  ASSERT_TRUE(Contains(first.log, "NEXTLEVEL"));  // the script did move the game on
  ASSERT_TRUE(Contains(first.prefs, "LEVELID int 2"));
  // The dates are compared as they are: the clock start's, not the machine's.
  EXPECT_TRUE(Contains(first.prefs, "dateFirstCo string 03/01/2026 09:00:00")) << first.prefs;
  // The recording holds every event of the script, and only those.
  std::vector<std::string> recorded;
  for (const auto& line : Lines(first.recording))
    if (!line.empty() && line[0] != '#') recorded.push_back(line);
  // Three pointer events, two for key N, two more pointer events and two for key R make nine.
  EXPECT_EQ(recorded.size(), 9u);

  // Replays what the first run recorded, not the script, so a recording that lost or shifted an
  // event shows up as a difference.
  const Run second = run("second", scratch / "first-input.txt");
  // Compared as raw text, comments included, while log and settings first go through
  // WithoutMachineDetails.
  EXPECT_EQ(second.recording, first.recording);
  EXPECT_EQ(WithoutMachineDetails(second.log), WithoutMachineDetails(first.log));
  EXPECT_EQ(WithoutMachineDetails(second.prefs), WithoutMachineDetails(first.prefs));
  // Everything else the run left behind (device id, remote configuration cache, the
  // stand-ins' outboxes) is the same too.
  EXPECT_FALSE(first.files.empty());
  // Map equality covers names as well as contents, so a file left by just one of the runs fails
  // too.
  EXPECT_EQ(second.files, first.files);
}

}  // namespace
}  // namespace cuberun

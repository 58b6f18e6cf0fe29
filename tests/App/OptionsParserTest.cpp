// The command line: what each option sets, and the options and combinations refused.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "App/cuberun/Options.h"

namespace cuberun {
namespace {

// The local calendar fields of a clock start, as "YYYY-MM-DD HH:MM:SS".
std::string LocalText(std::optional<std::time_t> when) {
  // A missing clock gives a text that matches no date, so the comparison fails instead of an empty
  // optional being dereferenced.
  if (!when) return "none";
  std::tm local{};
  // Converting back in the local zone makes the date cases independent of the machine's time zone:
  // "2026-03-01T09:00:00" is read as local time, so it must show 09:00:00 again wherever the test
  // runs.
  localtime_r(&*when, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

// Taking a vector lets each test pass a braced list. The views point at string literals, which
// outlive the parse and its result.
OptionsResult ParseLine(std::vector<std::string_view> args) { return OptionsParser::Parse(args); }

TEST(OptionsParserTest, DefaultsWithoutArguments) {
  const OptionsResult r = ParseLine({});
  ASSERT_TRUE(r.options) << r.error;
  const Options& o = *r.options;
  EXPECT_FALSE(o.headless);
  // Frames and level are optional because 0 is a legal value for both: "--frames=0" and "--level
  // 0" are accepted below, so zero could not stand for "not given".
  EXPECT_FALSE(o.frames);
  EXPECT_FALSE(o.level);
  EXPECT_EQ(o.seed, engine::Random::kDefaultSeed);
  EXPECT_TRUE(o.dataDir.empty());
  EXPECT_FALSE(o.FixedFrameTime());  // the window measures real time
}

// Each row is parsed on its own and judged by its own predicate, so it can look at several fields
// or at a derived value such as FixedFrameTime() or ScreenshotFrame(). Values may follow as the
// next word or after an equals sign.
TEST(OptionsParserTest, GoodOptionsSetTheirFields) {
  struct Case {
    std::vector<std::string_view> args;
    std::function<bool(const Options&)> check;
  };
  // Some rows pin derived values. Headless alone fixes the frame time at 1/60 s, --dt replaces
  // that, and --dt without --headless fixes it for the window as well. A screenshot without a
  // frame number is taken at frame 1, and one at frame 30 of 30 is still allowed. The API address
  // loses its trailing slash.
  const Case cases[] = {
      {{"--headless"}, [](const Options& o) { return o.headless && o.FixedFrameTime() == 1.f / 60.f; }},
      {{"--frames", "600"}, [](const Options& o) { return o.frames == 600; }},
      {{"--frames=0"}, [](const Options& o) { return o.frames == 0; }},
      {{"--seconds", "2.5"}, [](const Options& o) { return o.seconds == 2.5; }},
      {{"--dt", "0.02", "--headless"}, [](const Options& o) { return o.FixedFrameTime() == 0.02f; }},
      {{"--dt", "0.05"}, [](const Options& o) { return o.FixedFrameTime() == 0.05f; }},
      {{"--seed", "4294967295"}, [](const Options& o) { return o.seed == 4294967295u; }},
      {{"--seed", "0"}, [](const Options& o) { return o.seed == 0u; }},
      {{"--data-dir", "/tmp/x y"}, [](const Options& o) { return o.dataDir == "/tmp/x y"; }},
      {{"--content", "/opt/cube run"}, [](const Options& o) { return o.contentDir == "/opt/cube run"; }},
      {{"--log", "run.log"}, [](const Options& o) { return o.logFile == "run.log"; }},
      {{"--offline"}, [](const Options& o) { return o.offline; }},
      {{"--screenshot", "a.PNG"}, [](const Options& o) { return o.screenshotFile == "a.PNG" && o.ScreenshotFrame() == 1; }},
      {{"--screenshot", "a.png", "--screenshot-frame", "30", "--frames", "30"},
       [](const Options& o) { return o.ScreenshotFrame() == 30; }},
      {{"--level", "1"}, [](const Options& o) { return o.level == 1; }},
      {{"--level", "55"}, [](const Options& o) { return o.level == 55; }},
      {{"--level", "0"}, [](const Options& o) { return o.level == 0; }},
      {{"--record", "in.txt", "--replay", "old.txt"},
       [](const Options& o) { return o.recordFile == "in.txt" && o.replayFile == "old.txt"; }},
      {{"--api-url", "http://127.0.0.1:8787/"}, [](const Options& o) { return o.apiUrl == "http://127.0.0.1:8787"; }},
      {{"--api-url=https://api.example.com"}, [](const Options& o) { return o.apiUrl == "https://api.example.com"; }},
      {{"--clock", "1800000000"}, [](const Options& o) { return o.clockStart == 1800000000; }},
      {{"--clock=0"}, [](const Options& o) { return o.clockStart == 0; }},
      {{"--clock", "2026-03-01T09:00:00"},
       [](const Options& o) { return LocalText(o.clockStart) == "2026-03-01 09:00:00"; }},
      {{"--clock", "2024-02-29T23:59:59"},
       [](const Options& o) { return LocalText(o.clockStart) == "2024-02-29 23:59:59"; }},
      {{"--autoplay", "--levels", "3", "--report", "r.csv"},
       [](const Options& o) { return o.autoplay && o.levels == 3 && o.reportFile == "r.csv"; }},
      {{"--autoplay", "--record", "bot.txt"}, [](const Options& o) { return o.autoplay && !o.levels; }},
      // --help wins over a combination that would be refused.
      {{"--help", "--headless", "--screenshot", "a.png"}, [](const Options& o) { return o.help; }},
      {{"-h"}, [](const Options& o) { return o.help; }},
  };
  for (const Case& c : cases) {
    // The arguments are joined again only to name the failing row in the messages.
    std::string line;
    for (auto a : c.args) line += std::string(a) + " ";
    const OptionsResult r = ParseLine(c.args);
    // The predicate needs a real Options object, so the first refused row ends the test here.
    ASSERT_TRUE(r.options) << line << ": " << r.error;
    EXPECT_TRUE(c.check(*r.options)) << line;
  }
}

// A refusal has two halves: no options come back, and the error contains the text that points the
// user at the mistake.
TEST(OptionsParserTest, BadOptionsAreRefusedWithAReason) {
  struct Case {
    std::vector<std::string_view> args;
    const char* mentions;  // the error names what was wrong
  };
  // Many rows sit one step outside a limit: level 56 after 55, seed 4294967296 after the largest
  // 32-bit value, screenshot frame 20 in a run of 10. Others are valid options that conflict, such
  // as --autoplay with --replay. Among the dates, 30 February and 24:00:00 matter because mktime
  // would quietly roll them over to a later day, so the parser has to reject them itself. 30
  // December 1969 lies before the epoch in every time zone.
  const Case cases[] = {
      {{"--fast"}, "--fast"},
      {{"headless"}, "headless"},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-1"}, "--frames"},
      {{"--frames", "ten"}, "--frames"},
      {{"--frames", "10x"}, "--frames"},
      {{"--seconds", "0"}, "--seconds"},
      {{"--seconds", "nan"}, "--seconds"},
      {{"--dt", "0"}, "--dt"},
      {{"--dt", "2"}, "--dt"},
      {{"--seed", "4294967296"}, "--seed"},
      {{"--seed", "-3"}, "--seed"},
      {{"--level", "56"}, "--level"},
      {{"--level", "-1"}, "--level"},
      {{"--data-dir="}, "--data-dir"},
      {{"--content="}, "--content"},
      {{"--log="}, "--log needs a file"},
      {{"--replay="}, "--replay needs a file"},
      {{"--screenshot", "shot.jpg"}, ".png"},
      {{"--screenshot-frame", "5"}, "--screenshot FILE.png"},
      {{"--screenshot", "a.png", "--screenshot-frame", "0"}, "--screenshot-frame"},
      {{"--screenshot", "a.png", "--headless"}, "--headless"},
      {{"--screenshot", "a.png", "--screenshot-frame", "20", "--frames", "10"}, "after the last frame"},
      {{"--record", "same.txt", "--replay", "same.txt"}, "different files"},
      {{"--api-url", "127.0.0.1:8787"}, "--api-url"},
      {{"--levels", "3"}, "--levels needs --autoplay"},
      {{"--autoplay", "--levels", "0"}, "--levels"},
      {{"--autoplay", "--replay", "old.txt"}, "cannot both drive"},
      {{"--report="}, "--report needs a file"},
      {{"--headless=yes"}, "takes no value"},
      {{"--clock"}, "--clock needs a value"},
      {{"--clock="}, "--clock"},
      {{"--clock", "tomorrow"}, "--clock"},
      {{"--clock", "-5"}, "--clock"},
      {{"--clock", "253402300800"}, "--clock"},  // after the year 9999
      {{"--clock", "99999999999999999999"}, "--clock"},
      {{"--clock", "2026-03-01 09:00:00"}, "--clock"},
      {{"--clock", "2026-3-1T9:00:00"}, "--clock"},
      {{"--clock", "2026-03-01T09:00:00Z"}, "--clock"},
      {{"--clock", "2026-02-30T09:00:00"}, "--clock"},
      {{"--clock", "2025-02-29T09:00:00"}, "--clock"},
      {{"--clock", "2026-13-01T09:00:00"}, "--clock"},
      {{"--clock", "2026-03-01T24:00:00"}, "--clock"},
      {{"--clock", "2026-03-01T09:60:00"}, "--clock"},
      {{"--clock", "2026-03-01T09:00:60"}, "--clock"},
      {{"--clock", "1969-12-30T00:00:00"}, "--clock"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (auto a : c.args) line += std::string(a) + " ";
    const OptionsResult r = ParseLine(c.args);
    // EXPECT keeps the loop going, so one run shows every row that is wrongly accepted. The error
    // is a plain string and can be searched even then.
    EXPECT_FALSE(r.options) << line;
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << line << ": " << r.error;
  }
}

// A new option has to be added to this list by hand; the test cannot discover options that are
// missing from both the help and the list.
TEST(OptionsParserTest, HelpListsEveryOptionAndTheKeyNames) {
  const std::string help = OptionsParser::HelpText();
  // The key names carry spaces on both sides because a bare "R" or "N" would be found inside other
  // words, such as "IN.csv", and prove nothing.
  for (const char* word : {"--headless", "--frames", "--seconds", "--dt", "--seed", "--data-dir", "--content", "--log",
                           "--offline", "--screenshot", "--screenshot-frame", "--level", "--record", "--replay",
                           "--api-url", "--clock", "--autoplay", "--levels", "--report", "prefs", "report IN.csv", " BACK", " R ", " N ", " U ", " I ", " X "})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace cuberun

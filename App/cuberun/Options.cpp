/*
 * Turns the command line into an Options value or a single error text. A table gives for each flag
 * whether it takes a value and a function that checks and stores it; Parse looks up each argument
 * there and stops at the first error. Rules that involve several flags are checked only after the
 * last argument, because flags may come in any order. The clock start has a parser of its own,
 * which the table calls, and the help text is built separately.
 */
#include "App/cuberun/Options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "Content/Scenes/GameScenes.h"
#include "Engine/Core/Input.h"

namespace cuberun {
namespace {

// Reads a number that must fill the whole text. from_chars refuses a leading plus, so it is
// skipped first: "+5" gives 5, while a lone "+" leaves an empty range and fails. Values too large
// for T fail as well, and so does a minus sign when T is unsigned.
template <class T>
std::optional<T> ParseNumber(std::string_view text) {
  T value{};
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
  // from_chars also reads "inf" and "nan". A NaN would slip through range tests such as "*s <= 0",
  // since comparing it is false either way.
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  return value;
}

// Five characters are the least that leaves a name before the extension, so ".png" alone is
// refused while "a.PNG" passes.
bool EndsWithPng(std::string_view path) {
  if (path.size() < 5) return false;
  std::string tail(path.substr(path.size() - 4));
  // tolower is undefined for negative values, which a plain char can hold for bytes beyond ASCII;
  // hence the cast to unsigned char first.
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".png";
}

// One entry of the flag table. takesValue decides whether Parse consumes a value, from behind the
// equals sign or from the next argument; otherwise apply receives an empty one.
struct Spec {
  bool takesValue;
  // Applies the value; answers an error text, empty when fine.
  std::function<std::string(Options&, std::string_view)> apply;
};

// Only builds the text; Parse appends the value that was given.
std::string NeedsNumber(std::string_view flag, std::string_view what) {
  return std::string(flag) + " needs " + std::string(what);
}

// A flag without a value that turns `field` on.
Spec Switch(bool Options::*field) {
  // The unnamed value can be ignored: Parse has already refused something like "--headless=1"
  // before calling this.
  return {false, [field](Options& o, std::string_view) {
            o.*field = true;
            return std::string();
          }};
}

// A flag whose value names a file, kept in `field`.
Spec FileFlag(std::string Options::*field, std::string_view flag) {
  // The flag name is captured as a view and the table lives until the program ends, so callers
  // must pass a string literal or something that lives as long.
  return {true, [field, flag](Options& o, std::string_view v) {
            if (v.empty()) return std::string(flag) + " needs a file";
            o.*field = v;
            return std::string();
          }};
}

// The table is built on the first call and shared from then on. std::less<> lets find() take a
// string_view without making a std::string for each lookup.
const std::map<std::string, Spec, std::less<>>& Specs() {
  static const std::map<std::string, Spec, std::less<>> specs = {
      {"--help", Switch(&Options::help)},
      {"-h", Switch(&Options::help)},
      {"--headless", Switch(&Options::headless)},
      {"--offline", Switch(&Options::offline)},
      {"--frames", {true, [](Options& o, std::string_view v) {
         auto n = ParseNumber<std::int64_t>(v);
         // Zero is accepted here, while --seconds must be greater than zero.
         if (!n || *n < 0) return NeedsNumber("--frames", "a whole number of frames >= 0");
         o.frames = *n;
         return std::string();
       }}},
      {"--seconds", {true, [](Options& o, std::string_view v) {
         auto s = ParseNumber<double>(v);
         if (!s || *s <= 0) return NeedsNumber("--seconds", "a number of seconds > 0");
         o.seconds = *s;
         return std::string();
       }}},
      {"--dt", {true, [](Options& o, std::string_view v) {
         auto s = ParseNumber<float>(v);
         // Above a second a frame skips whole routines' waits; that is no useful test.
         if (!s || *s <= 0.f || *s > 1.f) return NeedsNumber("--dt", "a frame time in seconds, > 0 and <= 1");
         o.dt = *s;
         return std::string();
       }}},
      {"--seed", {true, [](Options& o, std::string_view v) {
         auto n = ParseNumber<std::uint32_t>(v);
         // The type does the range check: 4294967296 overflows 32 bits and "-1" has a sign, so
         // both come back as nullopt.
         if (!n) return NeedsNumber("--seed", "a whole number from 0 to 4294967295");
         o.seed = *n;
         return std::string();
       }}},
      {"--data-dir", {true, [](Options& o, std::string_view v) {
         if (v.empty()) return std::string("--data-dir needs a folder");
         o.dataDir = std::filesystem::path(std::string(v));
         return std::string();
       }}},
      {"--content", {true, [](Options& o, std::string_view v) {
         if (v.empty()) return std::string("--content needs a folder");
         o.contentDir = std::filesystem::path(std::string(v));
         return std::string();
       }}},
      {"--log", FileFlag(&Options::logFile, "--log")},
      {"--screenshot", {true, [](Options& o, std::string_view v) {
         if (!EndsWithPng(v)) return std::string("--screenshot needs a file name ending in .png");
         o.screenshotFile = v;
         return std::string();
       }}},
      {"--screenshot-frame", {true, [](Options& o, std::string_view v) {
         auto n = ParseNumber<std::int64_t>(v);
         // Saved frames count from 1, unlike the frame numbers in input scripts, which start at 0.
         if (!n || *n < 1) return NeedsNumber("--screenshot-frame", "a frame number >= 1");
         o.screenshotFrame = *n;
         return std::string();
       }}},
      {"--level", {true, [](Options& o, std::string_view v) {
         auto n = ParseNumber<int>(v);
         // Both ends of the range are allowed, and the upper one comes from GameScenes, so the
         // check and its message follow when the number of levels changes.
         if (!n || *n < GameScenes::kBootScene || *n > GameScenes::kLastLevelScene)
           return NeedsNumber("--level", "a scene number from 0 (boot) to " +
                                             std::to_string(GameScenes::kLastLevelScene));
         o.level = *n;
         return std::string();
       }}},
      {"--record", FileFlag(&Options::recordFile, "--record")},
      {"--autoplay", Switch(&Options::autoplay)},
      {"--levels", {true, [](Options& o, std::string_view v) {
         auto n = ParseNumber<int>(v);
         if (!n || *n < 1) return NeedsNumber("--levels", "a whole number of levels >= 1");
         o.levels = *n;
         return std::string();
       }}},
      {"--report", FileFlag(&Options::reportFile, "--report")},
      {"--replay", FileFlag(&Options::replayFile, "--replay")},
      {"--clock", {true, [](Options& o, std::string_view v) {
         // The table only words the error; which forms are accepted is decided in ParseClockStart.
         auto start = OptionsParser::ParseClockStart(v);
         if (!start)
           return NeedsNumber("--clock", "a local date and time YYYY-MM-DDTHH:MM:SS or seconds since 1970");
         o.clockStart = *start;
         return std::string();
       }}},
      {"--api-url", {true, [](Options& o, std::string_view v) {
         if (!(v.starts_with("http://") || v.starts_with("https://")) ||
             v.find_first_of(" \t\r\n") != std::string_view::npos)
           return std::string("--api-url needs an http:// or https:// address");
         while (v.size() > 1 && v.back() == '/') v.remove_suffix(1);
         o.apiUrl = v;
         return std::string();
       }}},
  };
  return specs;
}

// Combinations that cannot do what was asked.
std::string CheckCombination(const Options& o) {
  // The first rule that is broken decides the message, and an empty text means that all of them
  // hold. Optional fields are tested for presence first, so a flag that was not given breaks no
  // rule.
  if (o.screenshotFrame && o.screenshotFile.empty())
    return "--screenshot-frame needs --screenshot FILE.png";
  if (!o.screenshotFile.empty() && o.headless)
    return "--screenshot needs the window (it cannot be combined with --headless)";
  // The last frame itself can still be saved: with --frames 10, screenshot frame 10 passes and 11
  // is refused.
  if (!o.screenshotFile.empty() && o.frames && o.ScreenshotFrame() > *o.frames)
    return "--screenshot-frame " + std::to_string(o.ScreenshotFrame()) +
           " lies after the last frame (--frames " + std::to_string(*o.frames) + ")";
  // Opening a recording empties its file, which would destroy the input to be replayed. The test
  // for an empty name lets runs with neither flag through.
  if (!o.recordFile.empty() && o.recordFile == o.replayFile)
    return "--record and --replay must name different files";
  if (o.levels && !o.autoplay) return "--levels needs --autoplay (only the bot counts the levels it plays)";
  if (o.autoplay && !o.replayFile.empty()) return "--autoplay and --replay cannot both drive the pointer";
  return {};
}

}  // namespace

// An explicit --dt wins in the window as well as headless. Without it only a headless run has a
// fixed step; nullopt tells the caller to measure real time.
std::optional<float> Options::FixedFrameTime() const {
  if (dt) return dt;
  if (headless) return kHeadlessDt;
  return std::nullopt;
}

// Applies the flags from left to right, so a repeated flag overwrites the earlier one: "--seed 1
// --seed 2" ends with 2. On an error no options are returned, even if earlier flags were fine.
OptionsResult OptionsParser::Parse(std::span<const std::string_view> args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    // Splits at the first equals sign only, so "--log=a=b" gives the value "a=b". Short flags are
    // not split: "-h=x" is looked up whole and found unknown.
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    const auto& specs = Specs();
    const auto it = specs.find(name);
    if (it == specs.end()) return {std::nullopt, "unknown option '" + std::string(arg) + "'"};
    std::string_view value;
    if (it->second.takesValue) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size()) {
        // The next argument is the value whatever it looks like, so "--frames -5" reaches the
        // range check instead of being looked up as a flag. Advancing i keeps the loop from
        // reading it again.
        value = args[++i];
      } else {
        return {std::nullopt, std::string(name) + " needs a value"};
      }
    } else if (inlineValue) {
      return {std::nullopt, std::string(name) + " takes no value"};
    }
    if (std::string error = it->second.apply(options, value); !error.empty())
      return {std::nullopt, error + " (got '" + std::string(value) + "')"};
  }
  // Help comes before the combination check, so "--help --levels 3" still answers with the
  // options. A malformed flag anywhere on the line has already returned an error by this point.
  if (options.help) return {options, {}};
  if (std::string error = CheckCombination(options); !error.empty()) return {std::nullopt, error};
  return {options, {}};
}

// Accepts either plain seconds or a local date and time, and answers nullopt for anything else.
// Text made only of digits is taken as seconds.
std::optional<std::time_t> OptionsParser::ParseClockStart(std::string_view text) {
  // Empty text also has no character outside the digits and enters this branch, where ParseNumber
  // refuses it.
  if (text.find_first_not_of("0123456789") == std::string_view::npos) {
    // Up to the end of year 9999, the last date the saved four-digit years can hold.
    constexpr std::int64_t kLastSecond = 253402300799;
    auto seconds = ParseNumber<std::int64_t>(text);
    if (!seconds || *seconds > kLastSecond) return std::nullopt;
    return static_cast<std::time_t>(*seconds);
  }
  // Exactly the 19 characters of the form; sscanf alone would take "2026-1-5T3:4:5".
  static constexpr std::string_view kForm = "dddd-dd-ddTdd:dd:dd";
  // The equal length is what makes indexing both texts with the same i valid below.
  if (text.size() != kForm.size()) return std::nullopt;
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // A 'd' in the form stands for any digit; the other characters must match exactly, such as the
    // 'T' at index 10. This also rules out signs and blanks, which sscanf would accept inside a
    // number.
    if (kForm[i] == 'd' ? !digit : text[i] != kForm[i]) return std::nullopt;
  }
  // sscanf needs a terminating null, which a string_view does not promise.
  const std::string copy(text);
  std::tm local{};
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &local.tm_year, &local.tm_mon, &local.tm_mday,
                  &local.tm_hour, &local.tm_min, &local.tm_sec) != 6)
    return std::nullopt;
  // mktime rewrites its argument, so the typed values are kept for comparison. For 2026-02-31
  // wanted stays at month 2, day 31, while local comes back as 3 March.
  const std::tm wanted = local;
  // std::tm counts years from 1900 and months from 0, so 2026-03 becomes 126 and 2. wanted keeps
  // the typed numbers, which is why the comparison below adds the offsets back.
  local.tm_year -= 1900;
  local.tm_mon -= 1;
  // A negative value makes mktime work out for itself whether summer time applies on that date.
  local.tm_isdst = -1;
  const std::time_t t = std::mktime(&local);
  // Times before 1970 are refused together with mktime's error value of -1.
  if (t == static_cast<std::time_t>(-1) || t < 0) return std::nullopt;
  // mktime rolls a 31st of February into March; such a date is a typing error.
  if (local.tm_year + 1900 != wanted.tm_year || local.tm_mon + 1 != wanted.tm_mon ||
      local.tm_mday != wanted.tm_mday || wanted.tm_hour > 23 || wanted.tm_min > 59 || wanted.tm_sec > 59)
    return std::nullopt;
  // The hour was only range-checked and not compared, so a local time that the change to summer
  // time skips is accepted as mktime adjusts it.
  return t;
}

OptionsResult OptionsParser::Parse(int argc, const char* const* argv) {
  std::vector<std::string_view> args;
  // Starts at 1 to leave out the program name. The views point into argv, which must stay valid
  // during the parse.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return Parse(args);
}

std::string OptionsParser::HelpText() {
  std::string keys;
  // Leaves out code 0 and stops before Count, so a key added to the enumeration before Count is
  // listed without a change here.
  for (int k = 1; k < static_cast<int>(engine::KeyCode::Count); ++k) {
    if (!keys.empty()) keys += ' ';
    keys += engine::KeyCodeName(static_cast<engine::KeyCode>(k));
  }
  // The key names, the default seed and the last level are inserted from the code. The rest is
  // plain text, so a flag, limit or default changed in the table or in FixedFrameTime must be
  // changed here too.
  return
      "usage: cuberun [options]\n"
      "       cuberun prefs list|get KEY|set KEY int|float|string VALUE|set KEY intarray|floatarray|vec3array VALUE...|delete KEY [--data-dir DIR]\n"
      "       cuberun report IN.csv OUT.html   charts of a --report file as one HTML page\n"
      "\n"
      "Starts Cube Run in a window, or without one with --headless.\n"
      "\n"
      "options:\n"
      "  --help                  this text\n"
      "  --headless              run the frame loop without a window, audio or real time\n"
      "  --frames N              stop after N frames\n"
      "  --seconds S             stop after S seconds of game time\n"
      "  --dt SECONDS            fixed frame time (default 1/60 headless; the window measures real time)\n"
      "  --seed N                seed of the shared random generator (default " +
      std::to_string(engine::Random::kDefaultSeed) + ")\n"
      "  --data-dir DIR          persistent data folder (default $CUBERUN_DATA_DIR, else\n"
      "                          $XDG_DATA_HOME/cuberun, else ~/.local/share/cuberun)\n"
      "  --content DIR           the game's content (Levels/, Resources/); default: Content/ beside\n"
      "                          the executable, else the installed share/cuberun/Content, else\n"
      "                          Content/ one folder up (the build tree)\n"
      "  --log FILE              also append the engine log to FILE\n"
      "  --offline               the device reports no network and HTTP requests fail\n"
      "  --screenshot FILE.png   window mode: save frame N (see next) to FILE.png; without\n"
      "                          --frames or --seconds the game ends after it\n"
      "  --screenshot-frame N    the frame to save (default 1)\n"
      "  --level N               start at scene N (1.." + std::to_string(GameScenes::kLastLevelScene) +
      " the levels, 0 the boot scene)\n"
      "  --record FILE           write every input event with its frame number to FILE\n"
      "  --replay FILE           feed the input events of FILE, frame by frame\n"
      "  --autoplay              the game plays itself through the pointer, as a person would:\n"
      "                          shoots for merges, answers offers by a fixed rule, lays its best\n"
      "                          cubes on the upgrade fields, steers the run and goes on to the\n"
      "                          next level; a demo in the window. Headless on a terminal it\n"
      "                          prints its progress every 10 levels\n"
      "  --levels N              with --autoplay: stop after N won levels (exit status 0)\n"
      "  --report FILE.csv       write one line per level played to FILE.csv\n"
      "  --api-url URL           address of the publisher's API server\n"
      "  --clock START           calendar time at the start, YYYY-MM-DDTHH:MM:SS (local time) or\n"
      "                          seconds since 1970; it then advances with the game's real time\n"
      "                          (the sum of fixed frame times headless), so dates repeat too\n"
      "\n"
      "input script lines (--record / --replay); blank lines and lines starting with # are ignored:\n"
      "  FRAME key NAME down|up\n"
      "  FRAME pointer down|move|up X Y     X, Y in viewport units 0..1, origin bottom left\n"
      "  FRAME is the number of frames run before the event takes effect (0 = the first frame).\n"
      "key names: " + keys + "\n"
      "game keys: R restart level, N next level, U upgrade section, I infinite cubes,\n"
      "           X rainbow and bomb cube, BACK (Escape) the back key; F1 (window) frame time\n"
      "\n"
      "exit status:\n"
      "  0  a normal end: --frames, --seconds or --levels reached, the game quit, the window closed, or\n"
      "     Ctrl-C / SIGTERM (the game saves as on a normal quit)\n"
      "  1  the game cannot start (no display, no content, an unusable data folder, log,\n"
      "     record, report or screenshot file), the screenshot could not be saved or the run ended\n"
      "     before its frame; --autoplay headless: a level was not won in 300 s of game\n"
      "     time; prefs: the store cannot be opened or saved\n"
      "  2  a bad option, input script or prefs command\n"
      "  3  prefs get or delete: no value under that key\n";
}

}  // namespace cuberun

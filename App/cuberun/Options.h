#pragma once
// The command line of the game executable (everything but the prefs subcommand).
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Engine/Core/Random.h"

namespace cuberun {

struct Options {
  bool help = false;
  bool headless = false;
  std::optional<std::int64_t> frames;  // stop after this many frames
  std::optional<double> seconds;       // stop after this much game time
  std::optional<float> dt;             // fixed frame time; headless default kHeadlessDt
  std::uint32_t seed = engine::Random::kDefaultSeed;
  std::filesystem::path dataDir;  // empty: the default data folder
  std::filesystem::path contentDir;  // empty: searched beside the executable
  std::string logFile;
  bool offline = false;
  std::string screenshotFile;
  std::optional<std::int64_t> screenshotFrame;
  std::optional<int> level;  // build index of the first scene; default the boot scene
  std::string recordFile;
  std::string replayFile;
  std::string apiUrl;  // publisher API server override, no trailing slash
  std::optional<std::time_t> clockStart;  // calendar time at the start; default the system clock
  bool autoplay = false;                  // the bot plays through the pointer
  std::optional<int> levels;              // autoplay: stop after this many won levels
  std::string reportFile;                 // one CSV line per level played

  static constexpr float kHeadlessDt = 1.f / 60.f;

  // The frame time a run uses: --dt, else the fixed headless frame, else none (window
  // mode measures real time).
  std::optional<float> FixedFrameTime() const;
  // The frame whose picture --screenshot saves (1 when only the file is given).
  std::int64_t ScreenshotFrame() const { return screenshotFrame.value_or(1); }
};

struct OptionsResult {
  std::optional<Options> options;  // nullopt: `error` says why
  std::string error;
};

class OptionsParser {
 public:
  // `args` without the program name. Both "--frames 10" and "--frames=10" are accepted.
  static OptionsResult Parse(std::span<const std::string_view> args);
  static OptionsResult Parse(int argc, const char* const* argv);
  static std::string HelpText();
  // "YYYY-MM-DDTHH:MM:SS" in local time or whole seconds since the epoch (>= 0).
  static std::optional<std::time_t> ParseClockStart(std::string_view text);
};

}  // namespace cuberun

/*
 * Turns the command line into one run and an exit status. A first word of prefs or report goes to
 * its own command before any option parsing; otherwise the options are parsed, the content folder
 * is settled, and a GameSession is started and driven by the window or by the headless runner.
 * Usage errors answer 2 and start failures 1, while a run that got going answers whatever its
 * front end's Run returns.
 */
#include "App/cuberun/CubeRunApp.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <ostream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "App/cuberun/GameSession.h"
#include "App/cuberun/HeadlessRunner.h"
#include "App/cuberun/Options.h"
#include "App/cuberun/PrefsCommand.h"
#include "App/cuberun/Screenshot.h"
#include "App/cuberun/StopSignals.h"
#include "App/cuberun/WindowFrontEnd.h"
#include "Content/ContentLocation.h"
#include "App/cuberun/BalanceReport.h"

namespace cuberun {
namespace {
constexpr int kBadUsage = 2;
constexpr int kStartFailure = 1;

// The content folder, or (nullopt) the one line that says where it was looked for.
std::optional<std::filesystem::path> FindContent(const Options& options, std::ostream& err) {
  const std::filesystem::path executable = ContentLocation::RunningExecutable();
  if (auto found = ContentLocation::Find(options.contentDir, executable)) return found;
  if (!options.contentDir.empty()) {
    err << "cuberun: --content " << options.contentDir.string()
        << " holds no game content (a folder with Levels/ and Resources/Nimbo/)\n";
    return std::nullopt;
  }
  std::string looked;
  for (const auto& candidate : ContentLocation::Candidates(executable))
    looked += (looked.empty() ? "" : ", ") + candidate.string();
  err << "cuberun: cannot find the game's content (a folder with Levels/ and Resources/Nimbo/); looked in "
      << looked << "; name it with --content DIR\n";
  return std::nullopt;
}
}  // namespace

int CubeRunApp::Main(int argc, const char* const* argv) {
  // The views borrow argv's characters, which live as long as the process. Index 0, the program
  // name, is skipped, so args[0] is the first real argument.
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  if (!args.empty() && args[0] == "prefs")
    return PrefsCommand::Run(std::span(args).subspan(1), std::cout, std::cerr);
  if (!args.empty() && args[0] == "report") {
    return RunReportCommand(std::span<const std::string_view>(args).subspan(1));
  }

  const OptionsResult parsed = OptionsParser::Parse(args);
  if (!parsed.options) {
    std::cerr << "cuberun: " << parsed.error << "\n(try cuberun --help)\n";
    return kBadUsage;
  }
  const Options& options = *parsed.options;
  if (options.help) {
    std::cout << OptionsParser::HelpText();
    return 0;
  }
  const auto content = FindContent(options, std::cerr);
  if (!content) return kStartFailure;
  // Must come before the session starts: GameSession::Start asks ContentLocation for the folder
  // when it loads the autoplay controls.
  ContentLocation::Use(*content);
  if (!options.screenshotFile.empty()) {
    // Tested before the engine exists, so a bad path ends the program at once and not after a
    // whole run.
    if (const std::string why = Screenshot::UnwritableReason(options.screenshotFile); !why.empty()) {
      std::cerr << "cuberun: cannot write the screenshot " << options.screenshotFile << ": " << why << "\n";
      return kStartFailure;
    }
  }
  // Before anything that takes time: a stop during the start-up still saves and exits 0.
  StopSignals::Install();
  try {
    // Real time paces only a windowed run without a fixed step; headless, or with dt given,
    // wallClock is false.
    GameSession session(options, /*wallClock=*/!options.headless && !options.dt);
    // The window opens first so that the first scene is built for the window's size.
    std::unique_ptr<WindowFrontEnd> window;
    if (!options.headless) {
      // The window is built on the session and declared after it, so it is destroyed first on
      // every way out, early returns and exceptions included.
      window = std::make_unique<WindowFrontEnd>(session);
      if (!window->Open()) {
        std::cerr << "cuberun: " << window->error() << "\n";
        return kStartFailure;
      }
    }
    if (!session.Start()) {
      std::cerr << "cuberun: " << session.error() << "\n";
      // A malformed replay line counts as bad usage and gives 2; the other start failures give 1.
      return session.usageError() ? kBadUsage : kStartFailure;
    }
    return window ? window->Run() : HeadlessRunner(session).Run();
  } catch (const std::exception& e) {
    std::cerr << "cuberun: " << e.what() << "\n";
    return kStartFailure;
  }
}

}  // namespace cuberun

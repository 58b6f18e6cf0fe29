#include "App/cuberun/CubeRunApp.h"

#include <exception>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "App/cuberun/GameSession.h"
#include "App/cuberun/HeadlessRunner.h"
#include "App/cuberun/Options.h"
#include "App/cuberun/PrefsCommand.h"
#include "App/cuberun/WindowFrontEnd.h"

namespace cuberun {
namespace {
constexpr int kBadUsage = 2;
constexpr int kStartFailure = 1;
}  // namespace

int CubeRunApp::Main(int argc, const char* const* argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  if (!args.empty() && args[0] == "prefs")
    return PrefsCommand::Run(std::span(args).subspan(1), std::cout, std::cerr);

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
  try {
    GameSession session(options, /*wallClock=*/!options.headless && !options.dt);
    // The window opens first so that the first scene is built for the window's size.
    std::unique_ptr<WindowFrontEnd> window;
    if (!options.headless) {
      window = std::make_unique<WindowFrontEnd>(session);
      if (!window->Open()) {
        std::cerr << "cuberun: " << window->error() << "\n";
        return kStartFailure;
      }
    }
    if (!session.Start()) {
      std::cerr << "cuberun: " << session.error() << "\n";
      return session.usageError() ? kBadUsage : kStartFailure;
    }
    return window ? window->Run() : HeadlessRunner(session).Run();
  } catch (const std::exception& e) {
    std::cerr << "cuberun: " << e.what() << "\n";
    return kStartFailure;
  }
}

}  // namespace cuberun

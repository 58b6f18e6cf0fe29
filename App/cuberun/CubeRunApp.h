#pragma once
// The program: the prefs and report subcommands, or the game in a window or headless, as
// the command line says.
namespace cuberun {

class CubeRunApp {
 public:
  // Answers the process exit status.
  static int Main(int argc, const char* const* argv);
};

}  // namespace cuberun

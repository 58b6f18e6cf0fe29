#pragma once
// The frame loop without a window: fixed frame times, no audio, as fast as the machine
// goes, until --frames, --seconds or the game quits.
#include "App/cuberun/GameSession.h"

namespace cuberun {

class HeadlessRunner {
 public:
  explicit HeadlessRunner(GameSession& session) : session_(session) {}
  // Runs to the end and saves; answers the exit status.
  int Run();

 private:
  GameSession& session_;
};

}  // namespace cuberun

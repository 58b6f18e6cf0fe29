#pragma once
// Ctrl-C (SIGINT) and SIGTERM end a run the way closing the window does: the handler only
// notes the signal, and the frame loop of either front-end sees it through
// GameSession::Finished and quits through the normal path, so the quit save runs and the
// process exits 0. A second signal while that save runs ends the process at once.
namespace cuberun {

class StopSignals {
 public:
  // Installs the handlers (again after a signal has reset one); no effect on other signals.
  static void Install();
  // The stop signal received since Install, 0 when none.
  static int Received();
  // "SIGINT" or "SIGTERM" (else "a stop signal"), for log lines.
  static const char* Name(int signal);
};

}  // namespace cuberun

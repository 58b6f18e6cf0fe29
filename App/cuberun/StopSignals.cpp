#include "App/cuberun/StopSignals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace cuberun {
namespace {

volatile std::sig_atomic_t received = 0;

void OnStopSignal(int signal) { received = signal; }

}  // namespace

void StopSignals::Install() {
  received = 0;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // The handler goes back to the default after one signal: if the quit save ever hangs, a
  // second Ctrl-C still ends the process. No SA_RESTART: a blocking wait returns early.
  action.sa_flags = SA_RESETHAND;
  for (const int s : {SIGINT, SIGTERM}) sigaction(s, &action, nullptr);
}

int StopSignals::Received() { return received; }

const char* StopSignals::Name(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "a stop signal";
  }
}

}  // namespace cuberun

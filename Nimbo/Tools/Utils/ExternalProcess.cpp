/*
 * Spawns the command, waits for it and turns its status into a success flag; OnEnded is raised
 * even when the command is empty or cannot be started.
 */
#include "Nimbo/Tools/Utils/ExternalProcess.h"

#include <spawn.h>
#include <cerrno>
#include <sys/wait.h>

extern char** environ;

namespace Nimbo {

bool ExternalProcess::Run() {
  bool ok = false;
  if (!_argv.empty()) {
    std::vector<char*> args;
    for (auto& a : _argv) args.push_back(a.data());
    // posix_spawnp finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) == 0) {
      int status = 0;
      pid_t waited = -1;
      // A signal can interrupt the wait before the child has ended, so it is repeated.
      do {
        waited = waitpid(pid, &status, 0);
      } while (waited < 0 && errno == EINTR);
      // A child killed by a signal has no exit status and counts as -1.
      _exitCode = waited == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      ok = _exitCode == 0;
    }
  }
  OnEnded.Invoke(ok);
  return ok;
}

}  // namespace Nimbo

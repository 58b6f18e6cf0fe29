#pragma once
// A private virtual X server for one test. Xvfb picks a free display number itself and
// names it once it accepts connections (-displayfd), so tests running in parallel never
// race for a number, and no wrapper script stands between a test and the exit status of
// the program it runs (xvfb-run reports a failed clean-up of its own as exit 5 when the
// server's reset signal interrupts it).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace cuberun::testing {

class VirtualDisplay {
 public:
  static bool Installed() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

  // `screen` as Xvfb takes it: WIDTHxHEIGHTxDEPTH.
  explicit VirtualDisplay(const std::string& screen) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                     "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addclose(&files, fds[0]);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "Xvfb", &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
    ::close(fds[1]);  // EOF on the read end if the server dies before it is ready
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && ::poll(&ready, 1, 30000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (c == '\n' && !number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Empty when the server did not start.
  const std::string& name() const { return name_; }
  bool ok() const { return !name_.empty(); }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace cuberun::testing

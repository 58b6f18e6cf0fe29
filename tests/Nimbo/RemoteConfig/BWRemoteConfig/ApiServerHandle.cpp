/*
 * Starts a local API server in the constructor and collects its output lines until the destructor
 * stops it. If the executable is there, it runs as a child process whose standard output comes
 * back through a pipe: the first line gives the port, and a reader thread passes the rest to
 * AddLine. Otherwise the server runs on a thread of this process and calls AddLine directly. Both
 * ways fill the same list under one mutex, and a condition variable wakes callers waiting for more
 * lines.
 */
#include "ApiServerHandle.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string_view>

#include "App/ApiServer/PublisherApiServer.h"

extern char** environ;

namespace nimbo_test {

namespace {
constexpr std::string_view kListening = "listening on http://127.0.0.1:";

// One line from fd; `buffer` keeps what was read past it.
bool ReadLine(int fd, std::string& buffer, std::string& line) {
  char chunk[256];
  while (true) {
    const auto nl = buffer.find('\n');
    if (nl != std::string::npos) {
      line = buffer.substr(0, nl);
      buffer.erase(0, nl + 1);
      return true;
    }
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
}
}  // namespace

std::filesystem::path ApiServerHandle::ExecutablePath() {
  return std::filesystem::path(CUBERUN_TEST_BINARY_DIR) / "App" / "cuberun-api-server";
}

ApiServerHandle::ApiServerHandle(const ApiServerOptions& options) {
  if (::access(ExecutablePath().c_str(), X_OK) == 0) {
    StartExecutable(options);
  } else {
    StartInProcess(options);
  }
}

ApiServerHandle::~ApiServerHandle() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (reader_.joinable()) reader_.join();  // the pipe closes with the process
  // Closed only after the join, since the reader thread uses the descriptor until it sees end of
  // input.
  if (outFd_ >= 0) ::close(outFd_);
  if (server_) server_->Stop();
  if (serving_.joinable()) serving_.join();
}

std::string ApiServerHandle::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> ApiServerHandle::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> ApiServerHandle::WaitForLines(std::size_t count,
                                                       std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The predicate is checked before waiting, so lines already there return at once.
  added_.wait_for(lock, timeout, [&] { return lines_.size() >= count; });
  return lines_;
}

void ApiServerHandle::AddLine(std::string line) {
  {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  added_.notify_all();
}

void ApiServerHandle::StartExecutable(const ApiServerOptions& o) {
  std::vector<std::string> args = {ExecutablePath().string(), "--port", "0", "--fixtures",
                                   o.fixtures.string(), "--api-key", o.apiKey, "--country",
                                   o.country, "--region", o.region};
  if (!o.cpeOut.empty()) {
    args.push_back("--cpe-out");
    args.push_back(o.cpeOut.string());
  }
  std::vector<char*> argv;
  // These pointers refer into args, so args must not change before posix_spawn has run.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The secret travels in the environment, never on the command line.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    // An inherited value is left out, so the child gets only the one added below. The 17
    // characters include the equals sign, so a longer variable name with the same beginning is
    // kept.
    if (std::strncmp(*e, "NIMBO_API_SECRET=", 17) != 0) env.emplace_back(*e);
  }
  env.push_back("NIMBO_API_SECRET=" + o.secret);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output goes into the pipe. The parent closes its own write end after the
  // spawn; otherwise the reader would not see end of input when the child exits.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    throw std::runtime_error("cannot start " + args[0]);
  }
  pid_ = pid;
  outFd_ = fds[0];

  // The first line names the port.
  std::string buffer;
  std::string first;
  if (!ReadLine(outFd_, buffer, first) || first.rfind(kListening, 0) != 0) {
    throw std::runtime_error("cuberun-api-server did not report its address: " + first);
  }
  port_ = std::stoi(first.substr(kListening.size()));
  // Later lines are request logs, drained so that the server never blocks on a full pipe.
  reader_ = std::thread([this, buffer = std::move(buffer)]() mutable {
    // The captured buffer may already hold lines fetched together with the first one, so ReadLine
    // looks there before the pipe.
    std::string line;
    while (ReadLine(outFd_, buffer, line)) AddLine(line);
  });
}

void ApiServerHandle::StartInProcess(const ApiServerOptions& o) {
  apiserver::PublisherApiServerConfig config;
  config.fixtures = o.fixtures;
  config.apiKey = o.apiKey;
  config.secret = o.secret;
  config.countryCode = o.country;
  config.region = o.region;
  config.cpeOut = o.cpeOut;
  server_ = std::make_unique<apiserver::PublisherApiServer>(
      config, [this](const std::string& line) { AddLine(line); });
  // Binding comes before the thread starts, so the port is known, or the failure thrown, on the
  // constructor's own thread.
  port_ = server_->Bind(0);
  if (port_ < 0) throw std::runtime_error("in-process API server cannot bind");
  serving_ = std::thread([this] { server_->Run(); });
  server_->WaitUntilReady();
}

}  // namespace nimbo_test

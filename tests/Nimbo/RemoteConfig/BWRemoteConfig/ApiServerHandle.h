#pragma once
// Runs the local publisher API server for a test: the real cuberun-api-server executable
// when it has been built, otherwise the same server code on a thread of this process.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace apiserver {
class PublisherApiServer;
}

namespace nimbo_test {

struct ApiServerOptions {
  std::filesystem::path fixtures;
  std::string apiKey;
  std::string secret;
  std::string country = "US";
  std::string region = "CA";
  std::filesystem::path cpeOut;
};

class ApiServerHandle {
 public:
  explicit ApiServerHandle(const ApiServerOptions& options);
  ~ApiServerHandle();
  ApiServerHandle(const ApiServerHandle&) = delete;
  ApiServerHandle& operator=(const ApiServerHandle&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path = "") const;
  // What the server printed after its address line (one line per request).
  std::vector<std::string> Lines() const;
  // Lines() once it holds at least `count` lines, or as it is after `timeout`: the
  // executable's output is read on another thread and arrives after the response.
  std::vector<std::string> WaitForLines(std::size_t count,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool runsExecutable() const { return pid_ > 0; }

  static std::filesystem::path ExecutablePath();

 private:
  void StartExecutable(const ApiServerOptions& options);
  void StartInProcess(const ApiServerOptions& options);
  void AddLine(std::string line);

  int port_ = -1;
  int pid_ = -1;
  int outFd_ = -1;
  std::thread reader_;
  std::unique_ptr<apiserver::PublisherApiServer> server_;
  std::thread serving_;
  mutable std::mutex mutex_;
  mutable std::condition_variable added_;
  std::vector<std::string> lines_;
};

}  // namespace nimbo_test

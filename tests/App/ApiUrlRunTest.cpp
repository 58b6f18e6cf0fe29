// The headless game against the local publisher API server: frames run much faster than
// real time, yet the remote-configuration fetch must complete before the module time-out,
// and the next start on the same data folder is the next session with the joined cohort.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/App/AppTestSupport.h"

namespace cuberun {
namespace {

using testing::ReadFile;
using testing::RunCuberun;
using testing::RunResult;
using testing::TempFolder;

// `cuberun-api-server --port 0` on the shipped fixtures, stopped with the object.
class ApiServerProcess {
 public:
  ApiServerProcess() {
    const auto binary = std::filesystem::path(CUBERUN_TEST_BINARY_DIR) / "App" / "cuberun-api-server";
    const auto fixtures = std::filesystem::path(CUBERUN_CONTENT_DIR).parent_path() / "tests" /
                          "fixtures" / "apiserver";
    int out[2];
    if (!std::filesystem::exists(binary) || ::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      ::execl(binary.c_str(), binary.c_str(), "--port", "0", "--fixtures", fixtures.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    stdout_ = ::fdopen(out[0], "r");
    char line[256];
    // "listening on http://127.0.0.1:PORT"
    if (stdout_ && std::fgets(line, sizeof line, stdout_)) {
      const std::string text = line;
      const auto colon = text.rfind(':');
      if (text.find("listening on") != std::string::npos && colon != std::string::npos) {
        url_ = "http://127.0.0.1:" + std::to_string(std::stoi(text.substr(colon + 1)));
      }
    }
  }
  ~ApiServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (stdout_) std::fclose(stdout_);
  }
  ApiServerProcess(const ApiServerProcess&) = delete;
  ApiServerProcess& operator=(const ApiServerProcess&) = delete;

  const std::string& url() const { return url_; }

 private:
  int pid_ = -1;
  std::FILE* stdout_ = nullptr;
  std::string url_;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ApiUrlRunTest, HeadlessStartsFetchFromTheGivenServerAndKeepTheCohort) {
  ApiServerProcess server;
  if (server.url().empty()) GTEST_SKIP() << "cuberun-api-server is not built";
  TempFolder scratch;
  const auto data = scratch / "data";
  for (int session = 1; session <= 2; ++session) {
    SCOPED_TRACE(session);
    const auto log = scratch / ("run" + std::to_string(session) + ".log");
    // Three seconds of game time pass in a few milliseconds of real time.
    const RunResult r = RunCuberun({"--headless", "--seconds", "3", "--data-dir", data.string(),
                                    "--api-url", server.url(), "--clock", "2026-03-01T09:00:00",
                                    "--log", log.string()},
                                   scratch.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = ReadFile(log);
    EXPECT_TRUE(Contains(text, "[NB SDK] Session #: " + std::to_string(session)));
    EXPECT_TRUE(Contains(text, "[NB BW RemoteConfig] Fetch OK")) << text;
    EXPECT_FALSE(Contains(text, "initialization failed")) << text;
    EXPECT_EQ(Contains(text, "Attribution changed with new A/B Test : appopen_first_session"),
              session == 1);
  }
  // Joined in the first session at the fixed clock's time (a 3 s run stays within 09:00:0x).
  const std::string cache = ReadFile(data / "remoteConfig.json");
  EXPECT_TRUE(Contains(cache, "\"appopen_first_session\""));
  EXPECT_TRUE(Contains(cache, "\"startTs\":\"03/01/2026 09:00:0")) << cache;
}

}  // namespace
}  // namespace cuberun

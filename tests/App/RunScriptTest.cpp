// `make run`'s script as a newcomer meets it: the local publisher API server runs beside
// the game, the service layer's first fetch succeeds, and the server is gone afterwards.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/App/AppTestSupport.h"

namespace cuberun {
namespace {

using testing::ReadFile;
using testing::RunProgram;
using testing::TempFolder;

// Runs the launch script through bash twice, once as it comes and once with API_SERVER=0, and
// judges each run by its exit status, output and log. The first test reads the server's port from
// the script's output and probes it only after the script has returned.
const std::filesystem::path kRunScript = std::filesystem::path(CUBERUN_CONTENT_DIR).parent_path() / "scripts" / "run.sh";
// With both display variables unset the run is headless even on a desktop, as the second test's
// last check expects.
constexpr const char* kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(RunScriptTest, TheGameTalksToTheLocalApiServerWhichStopsWithIt) {
  TempFolder scratch;
  const auto log = scratch / "run.log";
  const testing::RunResult r =
      RunProgram("bash", {kRunScript.string(), CUBERUN_TEST_BINARY_DIR, "--seconds", "3", "--data-dir",
                          (scratch / "data").string(), "--log", log.string()},
                 scratch.path(), kNoDisplay);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::smatch url;
  // Group 2 is the port alone. The match points into r.out, so r must outlive it.
  ASSERT_TRUE(std::regex_search(r.out, url, std::regex(R"(server at (http://127\.0\.0\.1:(\d+)))"))) << r.out;
  const std::string text = ReadFile(log);
  EXPECT_TRUE(Contains(text, "[NB BW RemoteConfig] Fetch OK")) << text;
  EXPECT_FALSE(Contains(text, "initialization failed")) << text;
  EXPECT_FALSE(Contains(text, "Fetch KO")) << text;

  httplib::Client client("127.0.0.1", std::stoi(url[2].str()));
  client.set_connection_timeout(1);
  // The result is false only when no response came back; even a 404 would count as a living
  // server.
  EXPECT_FALSE(client.Get("/json/")) << "the server still answers after the game ended";
}

TEST(RunScriptTest, WithApiServerOffTheGameRunsAlone) {
  TempFolder scratch;
  const testing::RunResult r =
      RunProgram("bash", {kRunScript.string(), CUBERUN_TEST_BINARY_DIR, "--seconds", "1", "--data-dir",
                          (scratch / "data").string()},
                 scratch.path(), std::string(kNoDisplay) + " API_SERVER=0");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(Contains(r.out, "API server at")) << r.out;
  // One second of play is 60 frames, so --seconds 1 fixes this count.
  EXPECT_TRUE(Contains(r.err, "headless run ended after 60 frames")) << r.err;
}

}  // namespace
}  // namespace cuberun

// Ctrl-C and SIGTERM sent to a running headless game: it quits as on a normal end (the
// quit save, the store closed cleanly) and exits 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Engine/Storage/SettingsStore.h"
#include "tests/App/AppTestSupport.h"

namespace cuberun {
namespace {

using testing::BackgroundProcess;
using testing::CuberunBinary;
using testing::ReadFile;
using testing::RunCuberun;
using testing::TempFolder;
using testing::WaitForText;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(StopSignalTest, AStopSignalMidRunSavesAndExitsZero) {
  struct Case {
    int signal;
    const char* name;
  };
  for (const Case c : {Case{SIGTERM, "SIGTERM"}, Case{SIGINT, "SIGINT"}}) {
    SCOPED_TRACE(c.name);
    TempFolder scratch;
    const auto data = scratch / "data";
    const auto log = scratch / "run.log";
    // No stop condition: only the signal ends this run.
    BackgroundProcess game(CuberunBinary(),
                           {"--headless", "--offline", "--level", "3", "--data-dir", data.string(), "--log",
                            log.string()},
                           scratch / "out", scratch / "err");
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(WaitForText(log, "levelNumber 3")) << ReadFile(scratch / "err");
    game.Signal(c.signal);
    const int status = game.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string text = ReadFile(log);
    EXPECT_TRUE(Contains(text, std::string("cuberun: ") + c.name + " received; quitting")) << text;
    EXPECT_TRUE(Contains(text, "headless run ended after")) << text;
    // The store was closed, not abandoned: no write-ahead files are left beside it.
    const auto store = data / engine::SettingsStore::kFileName;
    EXPECT_TRUE(std::filesystem::exists(store));
    for (const char* suffix : {"-wal", "-shm"}) {
      EXPECT_FALSE(std::filesystem::exists(store.string() + suffix)) << suffix;
    }
    EXPECT_EQ(RunCuberun({"prefs", "get", "LEVELID", "--data-dir", data.string()}, scratch.path()).out,
              "LEVELID int 3\n");
  }
}

}  // namespace
}  // namespace cuberun

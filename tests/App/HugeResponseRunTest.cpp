// The real game against a publisher server whose A/B-test answer is huge or a gzip bomb:
// the fetch fails with the reason, the run goes on, and the process stays small.
#include <gtest/gtest.h>

#include <string>

#include "tests/App/AppTestSupport.h"
#include "tests/Engine/Net/HugeAnswerServer.h"

namespace cuberun {
namespace {

using testing::ReadFile;
using testing::TempFolder;

TEST(HugeResponseRunTest, OversizedAbTestAnswersFailTheFetchAndKeepMemoryBounded) {
  test_support::HugeAnswerServer server;
  TempFolder scratch;
  // Each run's own peak resident size: the children's rusage would also count the test
  // process, whose memory the spawned child shares until it starts the game.
  long peak = 0;
  auto run = [&](const std::string& path, const std::string& name) {
    const auto log = scratch / (name + ".log");
    // A run of fixed length can end before a slow transfer does: the game is stopped (and
    // saves as on a quit) once the fetch has ended, however long that takes.
    testing::BackgroundProcess game(testing::CuberunBinary(),
                                    {"--headless", "--seconds", "3600", "--data-dir", (scratch / name).string(),
                                     "--api-url", server.Url(path), "--log", log.string()},
                                    scratch / (name + ".out"), scratch / (name + ".err"));
    EXPECT_TRUE(testing::WaitForText(log, "[NB BW RemoteConfig] Fetch ")) << ReadFile(log);
    peak = game.PeakKilobytes();  // the high-water mark so far
    game.Signal(SIGTERM);
    const int status = game.WaitWatchingMemory(peak);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(scratch / (name + ".err"));
    EXPECT_GT(peak, 0);
    return ReadFile(log);
  };
  // The same run with an answer of ordinary size is the yardstick for memory.
  const std::string small = run("/size/100", "small");
  EXPECT_NE(small.find("[NB BW RemoteConfig] Fetch KO"), std::string::npos) << small;
  const long baseline = peak;

  for (const char* path : {"/bomb", "/chunked", "/huge"}) {
    SCOPED_TRACE(path);
    const std::string text = run(path, path + 1);
    EXPECT_NE(text.find("[NB BW RemoteConfig] Fetch KO"), std::string::npos) << text;
    EXPECT_NE(text.find("response larger than 1048576 bytes"), std::string::npos) << text;
    // The bomb decodes to 64 MB and the others are 50 MB: taking any of them whole needs at
    // least that much more. (The margin below it is for the sanitizers' allocator, which
    // holds freed blocks back for a while.)
    EXPECT_LT(peak - baseline, 40 * 1024);
  }
}

}  // namespace
}  // namespace cuberun

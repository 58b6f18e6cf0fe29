// The real game against a publisher server whose A/B-test answer is huge or a gzip bomb:
// the fetch fails with the reason, the run goes on, and the process stays small.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>

#include "tests/App/AppTestSupport.h"
#include "tests/Engine/Net/HugeAnswerServer.h"

namespace cuberun {
namespace {

using testing::ReadFile;
using testing::RunCuberun;
using testing::TempFolder;

long LargestChildKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

TEST(HugeResponseRunTest, OversizedAbTestAnswersFailTheFetchAndKeepMemoryBounded) {
  test_support::HugeAnswerServer server;
  TempFolder scratch;
  auto run = [&](const std::string& path, const std::string& name) {
    const auto log = scratch / (name + ".log");
    const auto r = RunCuberun({"--headless", "--seconds", "3", "--data-dir", (scratch / name).string(),
                               "--api-url", server.Url(path), "--log", log.string()},
                              scratch.path());
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadFile(log);
  };
  // The same run with an answer of ordinary size is the yardstick for memory.
  const std::string small = run("/size/100", "small");
  EXPECT_NE(small.find("[NB BW RemoteConfig] Fetch KO"), std::string::npos) << small;
  const long baseline = LargestChildKilobytes();

  for (const char* path : {"/bomb", "/chunked", "/huge"}) {
    SCOPED_TRACE(path);
    const std::string text = run(path, path + 1);
    EXPECT_NE(text.find("[NB BW RemoteConfig] Fetch KO"), std::string::npos) << text;
    EXPECT_NE(text.find("response larger than 1048576 bytes"), std::string::npos) << text;
    // The bomb decodes to 64 MB and the others are 50 MB: taking any of them whole needs at
    // least that much more. (The margin below it is for the sanitizers' allocator, which
    // holds freed blocks back for a while.)
    EXPECT_LT(LargestChildKilobytes() - baseline, 40 * 1024);
  }
}

}  // namespace
}  // namespace cuberun

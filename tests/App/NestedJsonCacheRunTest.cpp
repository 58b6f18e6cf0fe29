// A remote-configuration cache of 50,000 nested brackets in the data folder: the real
// binary starts, reports the cache as damaged and replaces it, offline as every start is
// before its first fetch.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "AppTestSupport.h"

namespace cuberun {
namespace {

using namespace cuberun::testing;

TEST(NestedJsonCacheRunTest, DeeplyNestedCacheIsReplacedAndTheStartGoesOn) {
  TempFolder scratch;
  const auto data = scratch / "data";
  std::filesystem::create_directories(data);
  WriteFile(data / "remoteConfig.json", std::string(50000, '[') + std::string(50000, ']'));
  const auto log = scratch / "run.log";
  const RunResult r = RunCuberun({"--headless", "--seconds", "2", "--offline", "--data-dir",
                                  data.string(), "--log", log.string()},
                                 scratch.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = ReadFile(log);
  EXPECT_NE(text.find("is damaged (JSON nested deeper than"), std::string::npos) << text.substr(0, 2000);
  const auto cache = nlohmann::json::parse(ReadFile(data / "remoteConfig.json"), nullptr, false);
  EXPECT_TRUE(cache.is_object()) << ReadFile(data / "remoteConfig.json").substr(0, 200);
}

}  // namespace
}  // namespace cuberun

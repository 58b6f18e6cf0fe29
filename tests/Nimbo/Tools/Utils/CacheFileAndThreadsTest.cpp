// Typed cache files in the data folder, and background jobs whose completion comes back to
// the main thread.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Storage/FileUtil.h"
#include "Nimbo/Tools/Utils/CacheFile.h"
#include "Nimbo/Tools/Utils/CustomThreadUtils.h"
#include "Nimbo/Tools/Utils/ExternalProcess.h"

namespace {

// Stores a typed value as a JSON file in the headless driver's data folder, and runs jobs on a
// worker thread. The cache tests build the driver first, then follow one file through creation,
// reading and edits of single nodes, comparing the raw text as well as the typed result. The
// background test waits for the worker and then steps the driver, which is what delivers the
// completion. Running external processes needs neither step.
struct Progress {
  std::string player;
  int level = 0;
};
// The WITH_DEFAULT form takes a key missing from the JSON from a default-built Progress instead of
// throwing. That is why the file still reads after "level" is removed, giving level 0 and not the
// original 4.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Progress, player, level)

TEST(CacheFileTest, CreateUpdateReadAndNodes) {
  engine::HeadlessDriver driver;
  Nimbo::CacheFile<Progress> cache("progress", Progress{"ana", 4});
  EXPECT_EQ(cache.Path(), driver.dataFolder() / "progress.json");
  EXPECT_FALSE(cache.Read().has_value());
  EXPECT_TRUE(driver.log().Contains(cache.Path().string() + " doesn't exist !"));

  cache.Create();  // writes the data given at construction
  auto read = cache.Read();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->player, "ana");
  EXPECT_EQ(read->level, 4);

  cache.Create();
  EXPECT_TRUE(driver.log().Contains(cache.Path().string() + " already exist !"));

  cache.AddNode(Nimbo::JSONNode(7), "bonus");
  cache.AddNode(Nimbo::JSONNode(), "ignored");  // a none node changes nothing
  // The struct's own keys come out alphabetically, as nlohmann's default object keeps them,
  // although player is declared first. The added node goes last.
  EXPECT_EQ(engine::FileUtil::ReadText(cache.Path()), R"({"level":4,"player":"ana","bonus":7})");
  cache.RemoveNode("level");
  EXPECT_EQ(engine::FileUtil::ReadText(cache.Path()), R"({"player":"ana","bonus":7})");
  EXPECT_EQ(cache.Read()->level, 0);
}

TEST(CacheFileTest, DamagedFileReadsAsNone) {
  engine::HeadlessDriver driver;
  Nimbo::CacheFile<Progress> cache("damaged");
  // Cut-off JSON fails as syntax, while the second text is valid JSON with a number where a string
  // belongs. Both must end in an empty optional, not an exception.
  ASSERT_TRUE(engine::FileUtil::WriteTextAtomic(cache.Path(), "{\"player\": "));
  EXPECT_FALSE(cache.Read().has_value());
  ASSERT_TRUE(engine::FileUtil::WriteTextAtomic(cache.Path(), R"({"player": 5})"));
  EXPECT_FALSE(cache.Read().has_value());
}

TEST(CustomThreadUtilsTest, JobsRunInOrderOnOneWorkerAndFinishOnTheMainThread) {
  engine::HeadlessDriver driver;
  const auto mainThread = std::this_thread::get_id();
  std::mutex m;
  std::vector<int> order;
  std::vector<std::thread::id> workers;
  auto job = [&](int n) {
    // n is copied because it is a parameter that is gone once job returns. The other captures
    // refer to the test's locals, which must outlive the jobs.
    return [&, n] {
      std::lock_guard lock(m);
      order.push_back(n);
      workers.push_back(std::this_thread::get_id());
    };
  };
  std::thread::id finishedOn;
  int finished = 0;
  Nimbo::CustomThreadUtils::RunBackgroundThread(
      [&] {
        finishedOn = std::this_thread::get_id();
        ++finished;
      },
      std::vector<Nimbo::CustomThreadUtils::Action>{job(1), job(2), job(3)});
  // Ensures that the jobs have ended before the step below. The completion is by then still
  // waiting for the main thread.
  Nimbo::CustomThreadUtils::WaitIdle();
  EXPECT_EQ(finished, 0);  // not before the main thread's next frame
  driver.Step();

  EXPECT_EQ(finished, 1);
  EXPECT_EQ(finishedOn, mainThread);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(workers.size(), 3u);
  EXPECT_NE(workers[0], mainThread);
  EXPECT_EQ(workers[0], workers[2]);
  EXPECT_TRUE(driver.log().Contains("Thread finished"));
}

TEST(CustomThreadUtilsTest, ProcessesReportTheirExitStatus) {
  auto ok = std::make_shared<Nimbo::ExternalProcess>(std::vector<std::string>{"true"});
  auto bad = std::make_shared<Nimbo::ExternalProcess>(std::vector<std::string>{"false"});
  std::vector<bool> ended;
  ok->OnEnded.Add([&](bool s) { ended.push_back(s); });
  bad->OnEnded.Add([&](bool s) { ended.push_back(s); });
  bool done = false;
  // The completion has already run when this returns, so no driver is stepped. A process that
  // exits with failure reports false but does not hold back the completion.
  Nimbo::CustomThreadUtils::ExecuteAsync([&] { done = true; }, {ok, bad});
  EXPECT_TRUE(done);
  EXPECT_EQ(ended, (std::vector<bool>{true, false}));
}

}  // namespace

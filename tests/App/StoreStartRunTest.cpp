// Start-up with the settings store in a state the game cannot keep progress in, or with
// leftovers of a killed run, through the real binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Engine/Storage/SettingsStore.h"
#include "tests/App/AppTestSupport.h"

namespace cuberun {
namespace {

using testing::RunCuberun;
using testing::TempFolder;
namespace fs = std::filesystem;

// A write-protected store would let the game run with every save failing: it refuses to
// start instead, with the reason, and leaves the file as it was.
TEST(StoreStartRunTest, AWriteProtectedStoreStopsTheStartWithTheReason) {
  TempFolder scratch;
  const auto data = scratch / "data";
  ASSERT_EQ(RunCuberun({"prefs", "set", "LEVELID", "int", "3", "--data-dir", data.string()},
                       scratch.path())
                .status,
            0);
  const auto store = data / engine::SettingsStore::kFileName;
  fs::permissions(store, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto before = testing::ReadFile(store);

  const auto r = RunCuberun({"--headless", "--frames", "5", "--data-dir", data.string()}, scratch.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot open the settings store"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
  EXPECT_EQ(testing::ReadFile(store), before);
}

TEST(StoreStartRunTest, AFreshDataFolderIsTheOwnersAloneAndStaleTemporariesGo) {
  TempFolder scratch;
  const auto data = scratch / "data";
  fs::create_directories(data);
  fs::permissions(data, fs::perms::owner_all);
  // Left by a killed atomic write of a process long gone.
  const auto stale = data / "remoteConfig.json.tmp-999999999-0";
  testing::WriteFile(stale, "{\"half");
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::minutes(5));

  const auto fresh = scratch / "fresh";
  for (const auto& folder : {data, fresh}) {
    const auto r = RunCuberun({"--headless", "--frames", "30", "--offline", "--data-dir", folder.string()},
                              scratch.path());
    ASSERT_EQ(r.status, 0) << r.err;
  }
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all, fs::perms::owner_all);
  for (const auto& entry : fs::recursive_directory_iterator(fresh)) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(entry.status().permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << entry.path();
  }
}

}  // namespace
}  // namespace cuberun

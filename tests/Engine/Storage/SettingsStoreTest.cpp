#include "Engine/Storage/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Storage/FileUtil.h"
#include "tests/Support/TempFolder.h"

namespace engine {
namespace {

using test_support::TempFolder;
using Type = SettingsStore::Entry::Type;

std::vector<std::filesystem::path> CorruptCopies(const std::filesystem::path& db) {
  std::vector<std::filesystem::path> out;
  const std::string prefix = db.filename().string() + ".corrupt-";
  for (const auto& e : std::filesystem::directory_iterator(db.parent_path())) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(prefix) && !name.ends_with("-wal")) out.push_back(e.path());
  }
  return out;
}

TEST(SettingsStoreTest, EveryTypeRoundTripsExactlyAcrossReopen) {
  TempFolder dir;
  const auto db = dir / "prefs.db";
  const std::int32_t ints[] = {0, -1, 42, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()};
  const float floats[] = {0.1f, -0.0f, 1e-45f /* denormal */, std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::infinity(),
                          std::bit_cast<float>(0x7fc01234u) /* NaN with payload */};
  const std::string strings[] = {"", "plain", "\xc3\xbc\xf0\x9f\x8e\xb2 unicode",
                                 std::string("nul\0inside", 10), std::string(100000, 'x'),
                                 "quote ' \" ; DROP TABLE prefs"};
  {
    SettingsStore store(db);
    for (std::size_t i = 0; i < std::size(ints); ++i) store.SetInt("i" + std::to_string(i), ints[i]);
    for (std::size_t i = 0; i < std::size(floats); ++i) {
      store.SetFloat("f" + std::to_string(i), floats[i]);
    }
    for (std::size_t i = 0; i < std::size(strings); ++i) {
      store.SetString("s" + std::to_string(i), strings[i]);
    }
    store.SetString(std::string("key\0nul", 7), "v");
    EXPECT_TRUE(store.HasUnsavedChanges());
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(store.HasUnsavedChanges());
  }
  SettingsStore store(db);
  for (std::size_t i = 0; i < std::size(ints); ++i) {
    EXPECT_EQ(store.GetInt("i" + std::to_string(i)), ints[i]);
  }
  for (std::size_t i = 0; i < std::size(floats); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat("f" + std::to_string(i))),
              std::bit_cast<std::uint32_t>(floats[i]))
        << i;
  }
  for (std::size_t i = 0; i < std::size(strings); ++i) {
    EXPECT_EQ(store.GetString("s" + std::to_string(i)), strings[i]) << i;
  }
  EXPECT_EQ(store.GetString(std::string("key\0nul", 7)), "v");
  EXPECT_FALSE(store.HasKey("key"));
}

TEST(SettingsStoreTest, ListIsSortedByKeyWithTypes) {
  TempFolder dir;
  SettingsStore store(dir / "prefs.db");
  store.SetString("b", "x");
  store.SetInt("c", 3);
  store.SetFloat("a", 1.5f);
  const auto list = store.List();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].key, "a");
  EXPECT_EQ(list[0].type, Type::Float);
  EXPECT_EQ(std::get<float>(list[0].value), 1.5f);
  EXPECT_EQ(list[1].key, "b");
  EXPECT_EQ(list[1].type, Type::String);
  EXPECT_EQ(list[2].key, "c");
  EXPECT_EQ(list[2].type, Type::Int);
}

TEST(SettingsStoreTest, ReadingAnotherTypeAnswersTheDefault) {
  TempFolder dir;
  SettingsStore store(dir / "prefs.db");
  store.SetInt("int", 5);
  store.SetFloat("float", 2.5f);
  store.SetString("string", "7");

  EXPECT_EQ(store.GetInt("float", -1), -1);
  EXPECT_EQ(store.GetInt("string", -1), -1);
  EXPECT_EQ(store.GetFloat("int", -1.f), -1.f);
  EXPECT_EQ(store.GetFloat("string", -1.f), -1.f);
  EXPECT_EQ(store.GetString("int", "d"), "d");
  EXPECT_EQ(store.GetString("float", "d"), "d");
  EXPECT_EQ(store.GetInt("missing", 9), 9);

  // A set with another type replaces the value and its type, also on disk.
  store.SetString("int", "now text");
  EXPECT_EQ(store.GetInt("int", -1), -1);
  ASSERT_TRUE(store.Save());
  SettingsStore reopened(dir / "prefs.db");
  EXPECT_EQ(reopened.GetString("int"), "now text");
  EXPECT_EQ(reopened.GetInt("int", -1), -1);
}

TEST(SettingsStoreTest, ChangesAndDeletesReachDiskOnlyOnSave) {
  TempFolder dir;
  const auto db = dir / "prefs.db";
  {
    SettingsStore store(db);
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetInt("c", 3);
    ASSERT_TRUE(store.Save());

    store.DeleteKey("a");
    store.SetInt("b", 20);
    EXPECT_FALSE(store.HasKey("a"));
    {
      SettingsStore onDisk(db);
      EXPECT_TRUE(onDisk.HasKey("a"));
      EXPECT_EQ(onDisk.GetInt("b"), 2);
    }
    ASSERT_TRUE(store.Save());
    {
      SettingsStore onDisk(db);
      EXPECT_FALSE(onDisk.HasKey("a"));
      EXPECT_EQ(onDisk.GetInt("b"), 20);
      EXPECT_EQ(onDisk.GetInt("c"), 3);
    }

    store.DeleteAll();
    store.SetInt("d", 4);
    EXPECT_EQ(store.List().size(), 1u);
    EXPECT_EQ(SettingsStore(db).List().size(), 2u);
    ASSERT_TRUE(store.Save());

    store.SetInt("unsaved", 1);  // dropped: the engine saves on pause and quit
  }
  SettingsStore store(db);
  const auto list = store.List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].key, "d");
  EXPECT_EQ(store.GetInt("d"), 4);
}

std::string ValidDatabaseBytes(const std::filesystem::path& scratch) {
  {
    SettingsStore store(scratch);
    for (int i = 0; i < 200; ++i) store.SetString("key" + std::to_string(i), std::string(50, 'v'));
    EXPECT_TRUE(store.Save());
  }
  return *FileUtil::ReadText(scratch);
}

TEST(SettingsStoreTest, DamagedFileIsKeptAsideAndAFreshStoreStarts) {
  TempFolder dir;
  const std::string valid = ValidDatabaseBytes(dir / "scratch.db");
  ASSERT_GT(valid.size(), 8192u);

  std::string damagedPage = valid;
  for (std::size_t i = 4096; i < 8192; ++i) damagedPage[i] = static_cast<char>(0xA5);
  std::string damagedHeader = valid;
  for (std::size_t i = 0; i < 16; ++i) damagedHeader[i] = 'X';

  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"garbage", std::string(3000, '\x7f') + "this is not a database"},
      {"damaged header", damagedHeader},
      {"damaged page", damagedPage},
      {"truncated", valid.substr(0, 5000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder caseDir;
    const auto db = caseDir / "prefs.db";
    {
      std::ofstream(db, std::ios::binary) << c.bytes;
    }
    LogCapture log;
    {
      SettingsStore store(db);
      EXPECT_TRUE(store.IsPersistent());
      EXPECT_TRUE(store.List().empty());
      const auto lines = log.Lines();
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const LogLine& l) {
        return l.level == LogLevel::Error && l.text.find("damaged") != std::string::npos;
      }));
      store.SetInt("fresh", 1);
      ASSERT_TRUE(store.Save());
    }
    const auto aside = CorruptCopies(db);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(FileUtil::ReadText(aside[0]), c.bytes);

    log.Clear();
    SettingsStore reopened(db);
    EXPECT_EQ(reopened.GetInt("fresh"), 1);
    EXPECT_EQ(log.Count("damaged"), 0);
  }
}

TEST(SettingsStoreTest, UnopenablePathWorksInMemoryAndSaveFails) {
  TempFolder dir;
  const auto db = dir / "prefs.db";
  std::filesystem::create_directories(db);  // a directory where the file should be
  LogCapture log;
  SettingsStore store(db);
  EXPECT_FALSE(store.IsPersistent());
  store.SetInt("a", 1);
  EXPECT_EQ(store.GetInt("a"), 1);
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(log.Contains("cannot open"));
  EXPECT_TRUE(std::filesystem::is_directory(db));
  EXPECT_TRUE(CorruptCopies(db).empty());
}

// A child process saves in a tight loop and is killed at random moments; after every kill
// the store must open cleanly and hold one complete save.
TEST(SettingsStoreTest, KilledWriterLeavesTheLastCompletedSave) {
  TempFolder dir;
  const auto db = dir / "prefs.db";
  Random delays(20240601);
  int lastCounter = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      Log::SetEchoToStderr(false);
      SettingsStore store(db);
      int n = store.GetInt("a");
      bool told = false;
      for (;;) {
        ++n;
        // Every few saves the whole store is rewritten, so deletes are inside the race too.
        if (n % 7 == 0) store.DeleteAll();
        store.SetInt("a", n);
        store.SetString("big", std::string(20000, static_cast<char>('a' + n % 26)));
        store.SetFloat("f", static_cast<float>(n) * 0.5f);
        store.SetString("s", std::to_string(n));
        store.SetInt("b", n);
        if (!store.Save()) ::_exit(3);
        if (!told) {
          told = ::write(ready[1], "x", 1) == 1;
        }
      }
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (started) {
      std::this_thread::sleep_for(std::chrono::microseconds(delays.Range(0, 40000)));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(started) << "writer exited early, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer failed, status " << status;

    LogCapture log;
    SettingsStore store(db);
    EXPECT_TRUE(log.Lines().empty()) << log.Texts().front();
    const int a = store.GetInt("a", -1);
    EXPECT_GT(a, lastCounter);  // at least the save the child reported
    EXPECT_EQ(store.GetInt("b", -2), a);
    EXPECT_EQ(store.GetString("s"), std::to_string(a));
    EXPECT_EQ(store.GetFloat("f"), static_cast<float>(a) * 0.5f);
    EXPECT_EQ(store.GetString("big"), std::string(20000, static_cast<char>('a' + a % 26)));
    EXPECT_EQ(store.List().size(), 5u);
    lastCounter = a;
  }
}

}  // namespace
}  // namespace engine

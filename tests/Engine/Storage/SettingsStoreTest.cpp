/*
 * Exercises the settings store against real SQLite files: exact round trips, the point at which
 * changes reach the disk, and what happens when the file is damaged, foreign, write-protected or
 * missing. A store keeps changes in memory until Save, so the tests open a second store on the
 * same path to see what is really on disk. Several tests put a store in an inner scope, because it
 * has to be closed before its file is read or opened again. LogCapture objects are created before
 * the store they watch, since opening already logs.
 */
#include "Engine/Storage/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

#include "Engine/Log/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Storage/FileUtil.h"
#include "tests/Support/TempFolder.h"

namespace engine {
namespace {

using test_support::TempFolder;
using Type = SettingsStore::Entry::Type;

// Finds the files that a store has set aside next to the database, such as "prefs.db.corrupt-"
// plus some ending. A write-ahead log set aside with its database is skipped, so the result has
// one entry for each database.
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
  // These are values that a detour through decimal text or a plain comparison could lose: the sign
  // of zero, the smallest denormal, infinity and the payload bits of a NaN.
  const float floats[] = {0.1f, -0.0f, 1e-45f /* denormal */, std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::infinity(),
                          std::bit_cast<float>(0x7fc01234u) /* NaN with payload */};
  // The length of 10 keeps the text after the NUL. The last string would break a statement that
  // was put together by pasting values into SQL.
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
    // Compares bit patterns, because -0.0f == 0.0f would hide a lost sign and a NaN never equals
    // itself.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat("f" + std::to_string(i))),
              std::bit_cast<std::uint32_t>(floats[i]))
        << i;
  }
  for (std::size_t i = 0; i < std::size(strings); ++i) {
    EXPECT_EQ(store.GetString("s" + std::to_string(i)), strings[i]) << i;
  }
  EXPECT_EQ(store.GetString(std::string("key\0nul", 7)), "v");
  // A key cut at its NUL would have been stored as "key", so its absence shows that all 7 bytes
  // count.
  EXPECT_FALSE(store.HasKey("key"));
}

TEST(SettingsStoreTest, ListIsSortedByKeyWithTypes) {
  TempFolder dir;
  SettingsStore store(dir / "prefs.db");
  store.SetString("b", "x");
  store.SetInt("c", 3);
  store.SetFloat("a", 1.5f);
  // The keys went in as b, c, a, so the order a, b, c below cannot be the order of insertion.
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
  // The text would parse as a number, yet GetInt must still answer its default: the getters do not
  // convert between types.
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

// Compares the memory of one store with what fresh stores read from the same file, before and
// after each save.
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
      // A second store on the same path reads the saved state, so it still has "a" and the old 2
      // for "b" while the first store has moved on.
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
    // The disk still holds b and c from the save before, hence 2, while memory holds just d, hence
    // 1.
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

// Builds a healthy database and returns its bytes. The store must be closed before the file is
// read, because SQLite moves the write-ahead log into the main file when the last connection
// closes. The 200 values make the file longer than two pages of 4096 bytes, which the caller needs
// and asserts.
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
  // Overwrites bytes 4096 to 8191, the second page when pages are 4096 bytes long. The first page
  // with the file header stays intact, so the damage does not show in the header.
  for (std::size_t i = 4096; i < 8192; ++i) damagedPage[i] = static_cast<char>(0xA5);
  std::string damagedHeader = valid;
  // An SQLite file starts with a 16-byte signature; without it the file is not recognised as a
  // database, although the rest is unchanged.
  for (std::size_t i = 0; i < 16; ++i) damagedHeader[i] = 'X';

  struct Case {
    const char* name;
    std::string bytes;
  };
  // The four cases fail at different depths. The truncated one keeps one whole page and 904 bytes
  // of the next (5000 - 4096), so its header still looks right.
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
      // The braces close the stream, so all bytes are in the file before the store opens it.
      std::ofstream(db, std::ios::binary) << c.bytes;
    }
    LogCapture log;
    {
      SettingsStore store(db);
      // Damage does not push the store into memory-only mode: a new file takes the place of the
      // old one and saves work at once.
      EXPECT_TRUE(store.IsPersistent());
      EXPECT_TRUE(store.List().empty());
      const auto lines = log.Lines();
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const LogLine& l) {
        return l.level == LogLevel::Error && l.text.find("damaged") != std::string::npos;
      }));
      // SQLite's report on a damaged page lists page after page: one short line is kept.
      for (const auto& l : lines) {
        EXPECT_EQ(l.text.find('\n'), std::string::npos) << l.text;
        EXPECT_LT(l.text.size(), 600u);
      }
      store.SetInt("fresh", 1);
      ASSERT_TRUE(store.Save());
    }
    const auto aside = CorruptCopies(db);
    ASSERT_EQ(aside.size(), 1u);
    // The copy must match the damaged input byte for byte, so nothing may try to repair it before
    // it is moved away.
    EXPECT_EQ(FileUtil::ReadText(aside[0]), c.bytes);

    log.Clear();
    SettingsStore reopened(db);
    EXPECT_EQ(reopened.GetInt("fresh"), 1);
    // The replacement file has to open as a healthy one; otherwise each start would set another
    // copy aside and lose the settings again.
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
  // The value lives in memory and can be read back, but Save must report that it reached no disk.
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(log.Contains("cannot open"));
  EXPECT_TRUE(std::filesystem::is_directory(db));
  // A path that cannot be opened is not treated as a damaged file, so nothing is renamed.
  EXPECT_TRUE(CorruptCopies(db).empty());
}

// Runs statements through SQLite directly, to create tables that SettingsStore would not create
// itself. The error message is printed before it is freed, and sqlite3_free accepts the null left
// by a successful run. The connection is closed at the end, so a store opened afterwards does not
// compete with it.
void Sql(const std::filesystem::path& db, const char* sql) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
  char* msg = nullptr;
  EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
  sqlite3_free(msg);
  sqlite3_close(raw);
}

// The order of a directory iterator is unspecified, so the names are sorted to make two listings
// comparable.
std::vector<std::string> FolderNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A file with a "prefs" table of another layout (an older version, another program) would
// fail every save or read values under wrong types: it is handled like a damaged one.
TEST(SettingsStoreTest, TableOfAnotherLayoutIsKeptAsideAndAFreshStoreStarts) {
  // Each layout differs in one respect: no type column, no primary key, an additional column, or
  // another name for the key column. All are valid SQLite files, so a check of the file's
  // integrity alone would accept them.
  const char* layouts[] = {
      "CREATE TABLE prefs (key TEXT PRIMARY KEY, value TEXT); INSERT INTO prefs VALUES ('a', 'x')",
      "CREATE TABLE prefs (key TEXT, type INTEGER, value); INSERT INTO prefs VALUES ('a', 0, 1)",
      ("CREATE TABLE prefs (key TEXT PRIMARY KEY, type INTEGER, value, extra);"
       "INSERT INTO prefs VALUES ('a', 0, 1, 2)"),
      "CREATE TABLE prefs (name TEXT PRIMARY KEY, type INTEGER, value)",
  };
  for (const char* layout : layouts) {
    SCOPED_TRACE(layout);
    TempFolder dir;
    const auto db = dir / "prefs.db";
    Sql(db, layout);
    LogCapture log;
    {
      SettingsStore store(db);
      EXPECT_TRUE(store.IsPersistent());
      EXPECT_TRUE(store.List().empty());
      EXPECT_TRUE(log.Contains("another layout"));
      EXPECT_TRUE(log.Contains("damaged file kept as"));
      store.SetInt("fresh", 1);
      ASSERT_TRUE(store.Save());
    }
    EXPECT_EQ(CorruptCopies(db).size(), 1u);
    log.Clear();
    SettingsStore reopened(db);
    EXPECT_EQ(reopened.GetInt("fresh"), 1);
    // No line at all may be logged here, because the first opening has already put a proper table
    // in place.
    EXPECT_TRUE(log.Lines().empty());
  }
}

// SQLite opens a write-protected file read-only without a word; a store that cannot save
// must say so instead of losing every save.
TEST(SettingsStoreTest, WriteProtectedFileIsNotTakenForAWorkingStore) {
  TempFolder dir;
  const auto db = dir / "prefs.db";
  {
    SettingsStore store(db);
    store.SetInt("LEVELID", 7);
    ASSERT_TRUE(store.Save());
  }
  const auto before = FileUtil::ReadText(db);
  // Removes every write permission but leaves the file readable, so opening it can succeed while
  // writing cannot.
  std::filesystem::permissions(db, std::filesystem::perms::owner_read |
                                       std::filesystem::perms::group_read);
  LogCapture log;
  SettingsStore store(db);
  EXPECT_FALSE(store.IsPersistent());
  EXPECT_NE(store.OpenError().find("read-only"), std::string::npos);
  EXPECT_TRUE(log.Contains("read-only"));
  // The change to 8 stays in memory. Save must answer false, and the file must keep the bytes it
  // had with 7.
  store.SetInt("LEVELID", 8);
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(FileUtil::ReadText(db), before);
  // A healthy file that merely cannot be written must stay where it is; setting it aside would
  // hide good settings.
  EXPECT_TRUE(CorruptCopies(db).empty());
}

// Opens four kinds of database in read-only mode and compares folder listing and file bytes before
// and after. Even a damaged or foreign file, which a normal open would move away, has to stay
// untouched here.
TEST(SettingsStoreTest, ReadOnlyOpenReadsAndChangesNothing) {
  TempFolder dir;
  const auto valid = dir / "valid/prefs.db";
  {
    SettingsStore store(valid);
    store.SetInt("LEVELID", 3);
    store.SetString("s", "text");
    ASSERT_TRUE(store.Save());
  }
  const auto damaged = dir / "damaged/prefs.db";
  std::filesystem::create_directories(damaged.parent_path());
  std::ofstream(damaged, std::ios::binary) << std::string(3000, '\x7f');
  const auto foreign = dir / "foreign/prefs.db";
  std::filesystem::create_directories(foreign.parent_path());
  Sql(foreign, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value TEXT)");

  struct Case {
    const char* name;
    std::filesystem::path db;
    bool persistent;
    std::size_t values;
  };
  // Only the valid file counts as persistent, with its 2 values. The others give an empty store
  // that carries an error text.
  const Case cases[] = {
      {"valid", valid, true, 2},
      {"damaged", damaged, false, 0},
      {"another layout", foreign, false, 0},
      {"missing", dir / "missing/prefs.db", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = c.db.parent_path();
    // Iterating a folder that does not exist throws, so the missing case is given an empty list.
    // The same expression after the open then also shows that no folder was created.
    const auto namesBefore = std::filesystem::exists(folder) ? FolderNames(folder)
                                                              : std::vector<std::string>{};
    const auto bytesBefore = FileUtil::ReadText(c.db);
    {
      SettingsStore store(c.db, SettingsStore::OpenMode::ReadOnly);
      EXPECT_EQ(store.IsPersistent(), c.persistent);
      EXPECT_EQ(store.List().size(), c.values);
      // The error text must be empty exactly when the store is persistent, so callers can rely on
      // either one.
      EXPECT_EQ(store.OpenError().empty(), c.persistent);
      if (c.persistent) {
        EXPECT_EQ(store.GetInt("LEVELID"), 3);
        // No lock or index files beside it while it is open, either.
        EXPECT_EQ(FolderNames(folder), namesBefore);
      }
      // Setting a value is still accepted in memory; it is Save that refuses, and the byte
      // comparison below confirms it.
      store.SetInt("LEVELID", 4);
      EXPECT_FALSE(store.Save());
    }
    EXPECT_EQ(std::filesystem::exists(folder) ? FolderNames(folder) : std::vector<std::string>{},
              namesBefore);
    EXPECT_EQ(FileUtil::ReadText(c.db), bytesBefore);
  }
}

// While the game runs, its last saves may still be in the write-ahead log only.
TEST(SettingsStoreTest, ReadOnlyOpenSeesSavesOfARunningWriter) {
  TempFolder dir;
  const auto db = dir / "prefs.db";
  // The writer has to stay open for the whole test: closing the last connection would fold the log
  // into the main file and remove it. The assertion on the "-wal" file makes sure that this
  // situation really exists before the reader is opened.
  SettingsStore writer(db);
  writer.SetInt("LEVELID", 9);
  ASSERT_TRUE(writer.Save());
  std::filesystem::path wal = db;
  wal += "-wal";
  ASSERT_TRUE(std::filesystem::exists(wal));
  SettingsStore reader(db, SettingsStore::OpenMode::ReadOnly);
  EXPECT_TRUE(reader.IsPersistent());
  EXPECT_EQ(reader.GetInt("LEVELID"), 9);
}

TEST(SettingsStoreTest, FilesOfANewStoreAreTheOwnersAlone) {
  TempFolder dir;
  const auto db = dir / "prefs.db";
  // With this mask ordinary new files would be 0644, so the expected 0600 has to come from the
  // store.
  const mode_t oldMask = ::umask(0022);
  SettingsStore store(db);
  store.SetInt("a", 1);
  ASSERT_TRUE(store.Save());
  ::umask(oldMask);
  // The empty suffix stands for the database itself. The other two files exist while a connection
  // is open, which is why the store is not closed before this loop.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::path file = db;
    file += suffix;
    ASSERT_TRUE(std::filesystem::exists(file)) << suffix;
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << suffix;
  }
}

TEST(SettingsStoreTest, SavesInsideABatchBecomeOneTransactionAtItsEnd) {
  TempFolder dir;
  const auto db = dir / "prefs.db";
  SettingsStore store(db);
  {
    SettingsStore::SaveBatch outer(store);
    store.SetInt("a", 1);
    // Inside a batch Save answers true without having written anything; the request is kept until
    // the outermost batch ends.
    EXPECT_TRUE(store.Save());
    {
      SettingsStore::SaveBatch inner(store);
      store.SetInt("b", 2);
      store.Save();
    }
    store.SetInt("c", 3);
    store.Save();
    // The inner batch has ended by now, yet the count is still 0: the end of a nested batch must
    // not write. The separate store confirms that "a" is not on disk.
    EXPECT_EQ(store.SaveCount(), 0);
    EXPECT_FALSE(SettingsStore(db).HasKey("a"));
  }
  // Three requests, one of them from the inner batch, have become a single transaction with all
  // three values.
  EXPECT_EQ(store.SaveCount(), 1);
  EXPECT_EQ(SettingsStore(db).List().size(), 3u);

  // A batch in which nobody asked for a save writes nothing: changes wait for a real Save.
  {
    SettingsStore::SaveBatch batch(store);
    store.SetInt("d", 4);
  }
  EXPECT_EQ(store.SaveCount(), 1);
  EXPECT_FALSE(SettingsStore(db).HasKey("d"));
  EXPECT_TRUE(store.Save());
  EXPECT_TRUE(SettingsStore(db).HasKey("d"));
}

// A child process saves in a tight loop and is killed at random moments; after every kill
// the store must open cleanly and hold one complete save.
TEST(SettingsStoreTest, KilledWriterLeavesTheLastCompletedSave) {
  TempFolder dir;
  const auto db = dir / "prefs.db";
  // The fixed seed repeats the same delays in each run, though scheduling still shifts the exact
  // moment of the kill.
  Random delays(20240601);
  int lastCounter = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ready[2];
    // The pipe tells the parent that the child has finished its first save. The parent closes its
    // own writing end, so if the child dies early the read returns 0 instead of blocking forever.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child must never fall back into the test framework. It leaves this branch through
    // _exit(3) after a failed save, or by being killed.
    if (pid == 0) {
      ::close(ready[0]);
      Log::SetEchoToStderr(false);
      SettingsStore store(db);
      // Continues from the value that the previous round left on disk, so the counter rises across
      // all rounds.
      int n = store.GetInt("a");
      bool told = false;
      for (;;) {
        ++n;
        // Every few saves the whole store is rewritten, so deletes are inside the race too.
        if (n % 7 == 0) store.DeleteAll();
        store.SetInt("a", n);
        // The letter follows from the counter: n = 28 gives 28 % 26 = 2 and so 20000 times 'c'. A
        // value of this size spreads over several pages, and together with "a" set first and "b"
        // set last it would expose a save that was applied in part.
        store.SetString("big", std::string(20000, static_cast<char>('a' + n % 26)));
        store.SetFloat("f", static_cast<float>(n) * 0.5f);
        store.SetString("s", std::to_string(n));
        store.SetInt("b", n);
        if (!store.Save()) ::_exit(3);
        if (!told) {
          // The byte is sent after the first successful save and not again, so the parent knows
          // that at least one new save is complete.
          told = ::write(ready[1], "x", 1) == 1;
        }
      }
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (started) {
      // Waits up to 40 milliseconds, so the kill can hit any stage of a later save.
      std::this_thread::sleep_for(std::chrono::microseconds(delays.Range(0, 40000)));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(started) << "writer exited early, status " << status;
    // The child must have died from the signal. A normal exit, such as status 3 after a failed
    // save, means that the writer itself went wrong.
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer failed, status " << status;

    LogCapture log;
    SettingsStore store(db);
    // The message is evaluated only if the check fails, and then there is at least one line for
    // front() to return.
    EXPECT_TRUE(log.Lines().empty()) << log.Texts().front();
    const int a = store.GetInt("a", -1);
    EXPECT_GT(a, lastCounter);  // at least the save the child reported
    // The values below are derived from "a" in the same way as the child made them, so a mix of
    // two saves would not match. The two defaults, -1 and -2, differ so that missing keys cannot
    // pass as equal.
    EXPECT_EQ(store.GetInt("b", -2), a);
    EXPECT_EQ(store.GetString("s"), std::to_string(a));
    EXPECT_EQ(store.GetFloat("f"), static_cast<float>(a) * 0.5f);
    EXPECT_EQ(store.GetString("big"), std::string(20000, static_cast<char>('a' + a % 26)));
    // Every seventh save clears the store first but sets all five keys again, so a complete save
    // has five entries in either case.
    EXPECT_EQ(store.List().size(), 5u);
    lastCounter = a;
  }
}

}  // namespace
}  // namespace engine

/*
 * Runs the atomic write and read helpers against real files: a successful write replaces the whole
 * content, and a failed one returns false and leaves what was there. Both tests count the
 * directory entries, because a forgotten temporary file would show up as a second one.
 */
#include "Engine/Storage/FileUtil.h"

#include <gtest/gtest.h>

#include "Engine/Log/Log.h"
#include "tests/Support/TempFolder.h"

namespace engine {
namespace {

TEST(FileUtilTest, AtomicWritesReplaceWholeFilesAndLeaveNoTempFiles) {
  test_support::TempFolder dir;
  const auto file = dir / "cache.json";
  EXPECT_FALSE(FileUtil::ReadText(file).has_value());

  // The long text comes first, so leftovers of it would show behind "short". The explicit length
  // of 8 keeps the bytes after the embedded NUL.
  const std::string contents[] = {"first version, rather long " + std::string(5000, 'x'),
                                  "short", "", std::string("bin\0ary\xff", 8)};
  for (const auto& text : contents) {
    ASSERT_TRUE(FileUtil::WriteTextAtomic(file, text));
    EXPECT_EQ(FileUtil::ReadText(file), text);
  }
  const std::vector<std::uint8_t> bytes = {0, 1, 2, 255};
  ASSERT_TRUE(FileUtil::WriteBytesAtomic(file, bytes));
  EXPECT_EQ(FileUtil::ReadBytes(file), bytes);

  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(FileUtilTest, FailedWriteIsReportedAndKeepsTheOldFile) {
  test_support::TempFolder dir;
  LogCapture log;
  EXPECT_FALSE(FileUtil::WriteTextAtomic(dir / "missing/dir/file.txt", "x"));
  EXPECT_TRUE(log.Contains("cannot write"));

  // Renaming onto a non-empty directory fails after the temp file was written.
  const auto target = dir / "occupied";
  std::filesystem::create_directories(target / "child");
  EXPECT_FALSE(FileUtil::WriteTextAtomic(target, "x"));
  EXPECT_TRUE(std::filesystem::is_directory(target / "child"));
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);  // the temp file is gone again
  // Reading a directory answers no value, which differs from the empty text of an empty file.
  EXPECT_FALSE(FileUtil::ReadText(target).has_value());
}

}  // namespace
}  // namespace engine

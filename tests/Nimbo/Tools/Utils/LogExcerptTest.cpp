// Excerpts of outside text in log lines: whole when short, cut and marked otherwise.
#include <gtest/gtest.h>

#include <string>

#include "Nimbo/Tools/Utils/LogExcerpt.h"

namespace {

TEST(LogExcerptTest, LongTextIsCutBetweenCharactersAndMarked) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t max;
    std::string expected;
  };
  const std::string e = "\xC3\xA9";  // é: two bytes
  const Case cases[] = {
      {"short", "abc", 5, "abc"},
      {"exactly the limit", "abcde", 5, "abcde"},
      {"one past", "abcdef", 5, "abcde... [cut, 6 bytes]"},
      {"a character across the cut", "abcd" + e + "f", 5, "abcd... [cut, 7 bytes]"},
      {"a character before the cut", "abc" + e + "f", 5, "abc" + e + "... [cut, 6 bytes]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Nimbo::LogExcerpt(c.text, c.max), c.expected);
  }
  EXPECT_LT(Nimbo::LogExcerpt(std::string(1 << 20, 'x')).size(), 400u);
}

}  // namespace

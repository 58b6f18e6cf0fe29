// Colour markup reaches a terminal as colours and a log file as plain text; excerpts of
// outside text stay short and on one line.
#include "Engine/Log/Log.h"

#include <gtest/gtest.h>

#include "Engine/Storage/FileUtil.h"
#include "tests/Support/TempFolder.h"

namespace engine {
namespace {

TEST(LogTest, ColourMarkupBecomesEscapesOrIsStripped) {
  struct Case {
    const char* text;
    const char* ansi;
    const char* plain;
  };
  const Case cases[] = {
      {"<color=#80D6FF>[NB Core] ready</color>", "\x1b[38;2;128;214;255m[NB Core] ready\x1b[0m",
       "[NB Core] ready"},
      {"<color=green>ok</color> after", "\x1b[38;2;0;128;0mok\x1b[0m after", "ok after"},
      {"<color=#FF000080>alpha</color>", "\x1b[38;2;255;0;0malpha\x1b[0m", "alpha"},
      // The outer colour comes back after an inner one closes.
      {"<color=red>a<color=#00F>b</color>c</color>",
       "\x1b[38;2;255;0;0ma\x1b[38;2;0;0;255mb\x1b[38;2;255;0;0mc\x1b[0m", "abc"},
      // A tag left open does not leave the terminal coloured.
      {"<color=#FFFFFF>open", "\x1b[38;2;255;255;255mopen\x1b[0m", "open"},
      // What only looks like markup is text.
      {"a < b, <color=nope>x</color>, </color>, <color=#12>",
       "a < b, <color=nope>x</color>, </color>, <color=#12>",
       "a < b, <color=nope>x</color>, </color>, <color=#12>"},
      {"<color=#80D6FF", "<color=#80D6FF", "<color=#80D6FF"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Log::RenderMarkup(c.text, true), c.ansi) << c.text;
    EXPECT_EQ(Log::RenderMarkup(c.text, false), c.plain) << c.text;
  }
}

TEST(LogTest, FileGetsPlainTextWhileSinksGetTheLineAsWritten) {
  test_support::TempFolder dir;
  const auto file = dir / "log.txt";
  ASSERT_TRUE(Log::SetFile(file.string()));
  LogCapture capture;
  Log::Warning("<color=#FF0000>[NB Ads] no fill</color>");
  Log::SetFile({});
  EXPECT_EQ(FileUtil::ReadText(file), "[warning] [NB Ads] no fill\n");
  ASSERT_EQ(capture.Texts().size(), 1u);
  EXPECT_EQ(capture.Texts()[0], "<color=#FF0000>[NB Ads] no fill</color>");
}

TEST(LogTest, ExcerptsAreCappedMarkedAndKeptOnOneLine) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string expected;
  };
  const Case cases[] = {
      {"short body", 300, "short body"},
      {std::string(1000, 'x'), 300, std::string(300, 'x') + "... (cut, 1000 bytes)"},
      {"line one\nline two\r\t\x01", 300, "line one\\nline two\\r\\t\\x01"},
      // "é" is two bytes; a cut in its middle backs off to before it.
      {"ab\xc3\xa9" "cd", 3, "ab... (cut, 6 bytes)"},
      {"exact", 5, "exact"},
  };
  for (const auto& c : cases) EXPECT_EQ(LogExcerpt(c.text, c.max), c.expected) << c.text;
}

}  // namespace
}  // namespace engine

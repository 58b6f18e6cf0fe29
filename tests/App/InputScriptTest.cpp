// Input scripts: the lines a replay accepts, the events they stand for, and where a bad
// script is reported.
#include <gtest/gtest.h>

#include <sstream>

#include "App/cuberun/InputScript.h"

namespace cuberun {
namespace {

using engine::KeyCode;
using engine::PointerPhase;

// Each row goes through ParseLine alone, so the expected events also record what the syntax
// tolerates: a key letter in either case, BACK and ESCAPE as two names for the same key, runs of
// spaces and tabs between words, and both ends of the 0 to 1 pointer range.
TEST(InputScriptTest, GoodLinesGiveTheirEvents) {
  struct Case {
    const char* line;
    InputEvent expected;
  };
  const Case cases[] = {
      {"0 key R down", InputEvent::Key(0, KeyCode::R, true)},
      {"12 key n up", InputEvent::Key(12, KeyCode::N, false)},
      {"3 key BACK down", InputEvent::Key(3, KeyCode::Escape, true)},
      {"3 key ESCAPE up", InputEvent::Key(3, KeyCode::Escape, false)},
      {"  7\tkey   F1  down  ", InputEvent::Key(7, KeyCode::F1, true)},
      {"40 pointer down 0.5 0.25", InputEvent::Pointer(40, PointerPhase::Down, {0.5f, 0.25f})},
      {"41 pointer move 0 1", InputEvent::Pointer(41, PointerPhase::Move, {0.f, 1.f})},
      {"42 pointer up 1 0.000001", InputEvent::Pointer(42, PointerPhase::Up, {1.f, 0.000001f})},
  };
  for (const Case& c : cases) {
    std::string message;
    const auto e = InputScript::ParseLine(c.line, message);
    // An ASSERT, because the next line dereferences the result; the parser's own message explains
    // the failure.
    ASSERT_TRUE(e) << c.line << ": " << message;
    EXPECT_EQ(*e, c.expected) << c.line;
  }
}

// Recording and replaying depend on FormatLine and ParseLine being exact inverses. Frame
// 99999999999 does not fit in 32 bits, and 1/3 has no short decimal form, so a narrower frame type
// or too few printed digits would fail here.
TEST(InputScriptTest, FormattedLinesReadBackToTheSameEvent) {
  const InputEvent events[] = {
      InputEvent::Key(0, KeyCode::Escape, true),
      InputEvent::Key(99999999999, KeyCode::Alpha7, false),
      InputEvent::Pointer(5, PointerPhase::Move, {1.f / 3.f, 0.1f}),
      InputEvent::Pointer(6, PointerPhase::Up, {0.123456789f, 0.987654321f}),
  };
  for (const InputEvent& e : events) {
    const std::string line = InputScript::FormatLine(e);
    std::string message;
    const auto back = InputScript::ParseLine(line, message);
    ASSERT_TRUE(back) << line << ": " << message;
    EXPECT_EQ(*back, e) << line;  // exact floats: a replay must press the same pixels
  }
  // Two names parse to Escape, but only BACK is written, so formatting a parsed "4 key ESCAPE
  // down" changes its text and not its event.
  EXPECT_EQ(InputScript::FormatLine(InputEvent::Key(4, KeyCode::Escape, true)), "4 key BACK down");
}

// Six lines give two events. The fourth ends in a carriage return, so a script with Windows line
// endings must parse too, and the third holds only spaces.
TEST(InputScriptTest, CommentsAndBlankLinesAreSkipped) {
  std::istringstream in("# a replay\n\n   \n0 key R down\r\n  # indented comment\n2 pointer down 0.5 0.5\n");
  InputScriptError error;
  const auto script = InputScript::Parse(in, error);
  ASSERT_TRUE(script) << error.line << ": " << error.message;
  ASSERT_EQ(script->events().size(), 2u);
  EXPECT_EQ(script->events()[1].frame, 2);
}

TEST(InputScriptTest, AMalformedLineIsReportedWithItsNumber) {
  struct Case {
    const char* text;
    int line;
  };
  const Case cases[] = {
      {"0 key R down\nbogus\n", 2},
      {"# c\n\n0 key Q sideways\n", 3},
      {"0 key NOPE down\n", 1},
      {"0 key R\n", 1},
      {"0 key R down now\n", 1},
      {"-1 key R down\n", 1},
      {"x key R down\n", 1},
      {"1 pointer down 0.5\n", 1},
      {"1 pointer tap 0.5 0.5\n", 1},
      {"1 pointer down 1.5 0.5\n", 1},
      {"1 pointer down 0.5 -0.1\n", 1},
      {"1 pointer down 0.5 nan\n", 1},
      {"1 mouse down 0.5 0.5\n", 1},
      {"5 key R down\n4 key R up\n", 2},  // frames never go back
  };
  // A single bad line refuses the whole script, even when the lines before it were good, as in the
  // first row.
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    InputScriptError error;
    EXPECT_FALSE(InputScript::Parse(in, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_FALSE(error.message.empty()) << c.text;
  }
}

// An event is due once its frame is at or before the frame asked for. Frame 2 yields nothing
// because the next event is for frame 3, and asking for frame 5 still delivers that one, so
// skipped frames lose no input.
TEST(InputScriptTest, TakeDueHandsOutEachEventOnceInItsFrame) {
  InputScript script({InputEvent::Key(0, KeyCode::R, true), InputEvent::Key(0, KeyCode::R, false),
                      InputEvent::Key(3, KeyCode::N, true)});
  EXPECT_EQ(script.TakeDue(0).size(), 2u);
  EXPECT_EQ(script.TakeDue(0).size(), 0u);
  EXPECT_EQ(script.TakeDue(2).size(), 0u);
  // One event is still waiting here; finished() turns true only after the last one has been handed
  // out.
  EXPECT_FALSE(script.finished());
  const auto last = script.TakeDue(5);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].key, KeyCode::N);
  EXPECT_TRUE(script.finished());
}

}  // namespace
}  // namespace cuberun

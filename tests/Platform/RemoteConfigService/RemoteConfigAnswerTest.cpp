// What the remote-configuration stand-in accepts from its server, and how it reads values
// as booleans: a bad answer must fail as a whole rather than half-apply.
#include <gtest/gtest.h>

#include <string>

#include "Platform/RemoteConfigService/ConfigValue.h"
#include "Platform/RemoteConfigService/RemoteConfigAnswer.h"

namespace {

using platform::ConfigValue;
using platform::RemoteConfigAnswer;
using platform::ValueSource;

// The "state" member beside "entries" is accepted and leaves no trace in the result. The unquoted
// true and 6.25 must come out as the same text a quoted value would have, so readers of a value
// needn't care how the server typed it.
TEST(RemoteConfigAnswerTest, EntriesOfStringsBooleansAndNumbersAreReadAsText) {
  const auto answer = RemoteConfigAnswer::Parse(
      R"({"entries":{"MoreCubeJumpField":"true","LessCubeJumpField":true,"Radius":6.25,"Off":false},"state":"UPDATE"})");
  ASSERT_TRUE(answer.ok()) << answer.error;
  const RemoteConfigAnswer::Values expected{
      {"LessCubeJumpField", "true"}, {"MoreCubeJumpField", "true"}, {"Off", "false"}, {"Radius", "6.25"}};
  EXPECT_EQ(answer.entries, expected);
  EXPECT_TRUE(RemoteConfigAnswer::Parse(R"({"entries":{}})").ok()) << "a service without keys";
}

TEST(RemoteConfigAnswerTest, AnswersOfAnotherShapeAreRefused) {
  struct Case {
    const char* what;
    std::string body;
  };
  // Each row breaks one rule. The nested brackets are balanced, so that body is refused for its
  // depth or its value type, not for being cut off. In the last row the value alone has
  // kMaxBodyBytes characters and the 20 around it push the body over the limit.
  const Case cases[] = {
      {"empty body", ""},
      {"not JSON", "<html>502 Bad Gateway</html>"},
      {"cut short", R"({"entries":{"MoreCubeJumpField":"tr)"},
      {"a list", R"([{"MoreCubeJumpField":"true"}])"},
      {"no entries", R"({"error":"maintenance"})"},
      {"entries as a list", R"({"entries":["MoreCubeJumpField"]})"},
      {"a null value", R"({"entries":{"MoreCubeJumpField":null}})"},
      {"a nested value", R"({"entries":{"MoreCubeJumpField":{"value":"true"}}})"},
      {"an empty key", R"({"entries":{"":"true"}})"},
      {"a key too long", R"({"entries":{")" + std::string(300, 'k') + R"(":"true"}})"},
      {"deep nesting", R"({"entries":{"k":)" + std::string(50000, '[') + std::string(50000, ']') + "}}"},
      {"over 1 MB", R"({"entries":{"k":")" + std::string(RemoteConfigAnswer::kMaxBodyBytes, 'x') + R"("}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto answer = RemoteConfigAnswer::Parse(c.body);
    EXPECT_FALSE(answer.ok());
    // Checked apart from ok(), because a parser that filled entries before it met the fault would
    // still report an error.
    EXPECT_TRUE(answer.entries.empty()) << "nothing of a bad answer is kept";
  }
}

TEST(RemoteConfigAnswerTest, TooManyEntriesAreRefused) {
  std::string body = R"({"entries":{)";
  // The <= writes kMaxEntries + 1 keys, one more than allowed. The number in each key keeps them
  // distinct, so duplicates can't shrink the count.
  for (std::size_t i = 0; i <= RemoteConfigAnswer::kMaxEntries; ++i) {
    body += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\":\"1\"";
  }
  body += "}}";
  EXPECT_FALSE(RemoteConfigAnswer::Parse(body).ok());
}

TEST(ConfigValueTest, BooleanValueIsTrueOnlyForTheServiceTrueWords) {
  struct Case {
    const char* text;
    bool expected;
  };
  // Letter case doesn't matter, but the whole text has to match: " true" isn't trimmed, "truthy"
  // isn't cut to a known word, and "2" and "1.0" aren't read as numbers.
  const Case cases[] = {
      {"true", true},   {"TRUE", true},   {"True", true},  {"1", true},     {"t", true},
      {"yes", true},    {"Y", true},      {"on", true},    {"false", false}, {"0", false},
      {"", false},      {"no", false},    {"off", false},  {"2", false},     {" true", false},
      {"truthy", false}, {"1.0", false},
  };
  for (const Case& c : cases) {
    // The quotes make the empty text and the leading space visible in a failure message.
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(ConfigValue(c.text, ValueSource::RemoteValue).BooleanValue(), c.expected);
  }
  EXPECT_FALSE(ConfigValue().BooleanValue()) << "a missing key";
}

}  // namespace

// The value store behind NBRemoteConfig: registration rules and every getter's conversion
// and failure answer.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Engine/Log/Log.h"
#include "Nimbo/NimboTestSupport.h"
#include "Nimbo/RemoteConfig/NBRemoteConfig.h"
#include "Nimbo/RemoteConfig/NBRemoteConfigManager.h"

namespace nimbo_test {
namespace {

using Nimbo::NBRemoteConfig;

// Drives the static value store through registration and the typed getters, with each test
// starting from an emptied dictionary. Values go in through AddDefaultValue, are replaced through
// OverrideDefaultValue and come out converted to the type the getter names. The numeric and
// boolean getters turn a failure into a fallback answer plus a log line, while the string getter
// throws. The log capture belongs to the fixture, so a test sees only messages from its own run.
class RemoteValuesTest : public ::testing::Test {
 protected:
  // The dictionary is static and outlives the fixture. A key left by an earlier test would win
  // over this test's registration, because the first default stays.
  void SetUp() override { Nimbo::NBRemoteConfigManager::ValuesDictionary().clear(); }
  engine::LogCapture log_;
};

TEST_F(RemoteValuesTest, FirstDefaultStaysAndOverridesNeedAKey) {
  NBRemoteConfig::AddDefaultValue("nb_speed", 3);
  NBRemoteConfig::AddDefaultValue("nb_speed", 9);
  EXPECT_EQ(NBRemoteConfig::GetIntValue("nb_speed"), 3);
  EXPECT_TRUE(log_.Contains("Default value already added to the dictionary: nb_speed"));

  NBRemoteConfig::OverrideDefaultValue("nb_speed", 5);
  EXPECT_EQ(NBRemoteConfig::GetIntValue("nb_speed"), 5);
  // Overriding never registers a key: the call only logs, and the lookup below still gives an
  // empty optional.
  NBRemoteConfig::OverrideDefaultValue("nb_absent", 1);
  EXPECT_TRUE(log_.Contains("Can't override default because nb_absent doesn't exists in the dictionary."));
  EXPECT_FALSE(NBRemoteConfig::GetValueByKey("nb_absent").has_value());

  NBRemoteConfig::AddDefaultValue("", 1);
  EXPECT_TRUE(log_.Contains("ValuesDictionary or key is null"));
}

TEST_F(RemoteValuesTest, IntegerGetter) {
  struct Case {
    Nimbo::NBRemoteValue value;
    int expected;
  };
  // Doubles are cut towards zero, so -2.9 gives -2 and not -3. Text must be a whole integer apart
  // from outer spaces: " 4 " gives 4, but "3.5" gives -1. 1e12 does not fit an int and gives -1 as
  // well.
  const Case cases[] = {{7, 7},          {3.0, 3},         {-2.9, -2},        {true, 1},
                        {std::string("12"), 12}, {std::string(" 4 "), 4}, {std::string("3.5"), -1},
                        {std::string("abc"), -1}, {1e12, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(NBRemoteConfig::ToText(c.value));
    // Without this, the first case's 7 would stay registered under "v" and every later case would
    // read it.
    Nimbo::NBRemoteConfigManager::ValuesDictionary().clear();
    NBRemoteConfig::AddDefaultValue("v", c.value);
    EXPECT_EQ(NBRemoteConfig::GetIntValue("v"), c.expected);
  }
  log_.Clear();
  EXPECT_EQ(NBRemoteConfig::GetIntValue("never_registered"), -1);
  EXPECT_TRUE(log_.Contains("GetIntValue(never_registered) failed"));
}

// A remote text that does not convert is the server's: the error line quotes only its start.
TEST_F(RemoteValuesTest, FailedConversionsQuoteAtMostAFewHundredCharacters) {
  NBRemoteConfig::AddDefaultValue("v", std::string(20000, 'z'));
  EXPECT_EQ(NBRemoteConfig::GetIntValue("v"), -1);
  EXPECT_EQ(NBRemoteConfig::GetDoubleValue("v"), -1.0);
  EXPECT_FALSE(NBRemoteConfig::GetBooleanValue("v"));
  const auto lines = log_.Texts();
  // One line per failed getter. The exact count also requires that registering the long text adds
  // no line of its own.
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) {
    EXPECT_LT(line.size(), 500u);
    EXPECT_NE(line.find("[cut, "), std::string::npos) << line.substr(0, 100);
  }
}

TEST_F(RemoteValuesTest, DoubleAndFloatGetters) {
  struct Case {
    const char* text;
    double expected;
  };
  // A lone comma is the decimal separator, so "1,5" is 1.5. When a point is present too, the comma
  // only groups digits, so "1,234.5" is 1234.5. Spaces are dropped even inside the number. Several
  // commas without a point are not a number and give -1.
  for (const Case& c : {Case{"1,5", 1.5}, Case{"1,234.5", 1234.5}, Case{" 2 . 5 ", 2.5},
                        Case{"-0.75", -0.75}, Case{"1e3", 1000.0}, Case{"1,2,3", -1.0},
                        Case{"x", -1.0}}) {
    SCOPED_TRACE(c.text);
    Nimbo::NBRemoteConfigManager::ValuesDictionary().clear();
    NBRemoteConfig::AddDefaultValue("d", std::string(c.text));
    EXPECT_DOUBLE_EQ(NBRemoteConfig::GetDoubleValue("d"), c.expected);
  }
  Nimbo::NBRemoteConfigManager::ValuesDictionary().clear();
  NBRemoteConfig::AddDefaultValue("f", 0.5);
  EXPECT_FLOAT_EQ(NBRemoteConfig::GetFloat("f"), 0.5f);
  EXPECT_FLOAT_EQ(NBRemoteConfig::GetFloat("unknown"), -1.f);
}

TEST_F(RemoteValuesTest, BooleanGetter) {
  struct Case {
    Nimbo::NBRemoteValue value;
    bool expected;
    // Tells a real false from a failed conversion, since both answer false: "0" logs nothing,
    // "yes" logs an error.
    bool error;
  };
  const Case cases[] = {{true, true, false},
                        {0, false, false},
                        {2, true, false},
                        {std::string("True"), true, false},
                        {std::string("false"), false, false},
                        {std::string("1"), true, false},
                        {std::string("0"), false, false},
                        {std::string("yes"), false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(NBRemoteConfig::ToText(c.value));
    Nimbo::NBRemoteConfigManager::ValuesDictionary().clear();
    // The last check also demands that no failure line exists, so lines from earlier cases must
    // not linger.
    log_.Clear();
    NBRemoteConfig::AddDefaultValue("b", c.value);
    EXPECT_EQ(NBRemoteConfig::GetBooleanValue("b"), c.expected);
    EXPECT_EQ(log_.Contains("GetBooleanValue(b) failed"), c.error);
  }
}

TEST_F(RemoteValuesTest, StringGetterPassesTheErrorToItsCaller) {
  NBRemoteConfig::AddDefaultValue("s", 3.0);  // a remote number arrives as a double
  NBRemoteConfig::AddDefaultValue("flag", true);
  EXPECT_EQ(NBRemoteConfig::GetStringValue("s"), "3");
  EXPECT_EQ(NBRemoteConfig::GetIntValue("s"), 3);
  EXPECT_EQ(NBRemoteConfig::GetStringValue("flag"), "True");
  // There is no fallback text for an unregistered key, so callers must be ready for the exception.
  EXPECT_THROW(NBRemoteConfig::GetStringValue("never_registered"), std::out_of_range);
}

}  // namespace
}  // namespace nimbo_test

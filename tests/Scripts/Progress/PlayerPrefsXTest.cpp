/*
 * Pins down the stored form of PlayerPrefsX values and what reading gives back when a key is
 * missing or its content is bad. Arrays are kept as Base64 text of a type byte followed by
 * four-byte components, and bools as the ints 0 and 1. The tests compare the raw text as well as
 * the round trip, because a changed format would make existing saves unreadable.
 */
#include "Scripts/Progress/PlayerPrefsX.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Storage/SettingsStore.h"

namespace {

using engine::Vector3;

// PlayerPrefsX is called without a store and works on the running driver's settings, the same ones
// store() returns, so tests can write or inspect the raw values behind it.
class PlayerPrefsXTest : public ::testing::Test {
 protected:
  engine::SettingsStore& store() { return driver.engine().settings(); }
  engine::HeadlessDriver driver;
};

struct IntArrayCase {
  std::vector<int> values;
  const char* text;
};

TEST_F(PlayerPrefsXTest, IntArraysAreTypedLittleEndianBase64) {
  // The text length follows from the layout: {1, 2} takes 1 + 2 x 4 = 9 bytes, which is 12
  // characters, and an empty array is the type byte alone, padded to 4.
  const IntArrayCase cases[] = {
      {{1, 2}, "AQEAAAACAAAA"},
      {{}, "AQ=="},
      {{1, 1, 1, 1, 1}, "AQEAAAABAAAAAQAAAAEAAAABAAAA"},
      {{-1}, "Af////8="},
      {{0x12345678}, "AXhWNBI="},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(PlayerPrefsX::SetIntArray("a", c.values));
    EXPECT_EQ(store().GetString("a"), c.text);
    // The defaults would give three sevens, which no row holds, so falling back to them cannot
    // pass.
    EXPECT_EQ(PlayerPrefsX::GetIntArray("a", 7, 3), c.values) << c.text;
  }
}

TEST_F(PlayerPrefsXTest, Vector3ArraysAreSingleComponentsInOrder) {
  const std::vector<Vector3> values = {{1.f, 0.5f, -2.f}};
  EXPECT_TRUE(PlayerPrefsX::SetVector3Array("v", values));
  EXPECT_EQ(store().GetString("v"), "BQAAgD8AAAA/AAAAwA==");

  const std::vector<Vector3> two = {{1.f, 0.5f, -2.f}, {-0.25f, 3.f, 1e-3f}};
  PlayerPrefsX::SetVector3Array("v", two);
  const auto read = PlayerPrefsX::GetVector3Array("v");
  ASSERT_EQ(read.size(), 2u);
  for (std::size_t i = 0; i < two.size(); ++i) {
    // Exact even for 1e-3f, which has no exact binary form: the float's own bytes are stored, not
    // a decimal text.
    EXPECT_EQ(read[i].x, two[i].x);
    EXPECT_EQ(read[i].y, two[i].y);
    EXPECT_EQ(read[i].z, two[i].z);
  }
  PlayerPrefsX::SetVector3Array("v", std::vector<Vector3>{});
  EXPECT_EQ(store().GetString("v"), "BQ==");
  // A stored empty array wins over the default of four vectors.
  EXPECT_TRUE(PlayerPrefsX::GetVector3Array("v", Vector3{1, 1, 1}, 4).empty());
}

TEST_F(PlayerPrefsXTest, MissingKeyGivesDefaultSizeOfDefaultValue) {
  // The default value comes before the size: five ones here, and no elements when both are left
  // out.
  EXPECT_EQ(PlayerPrefsX::GetIntArray("missing", 1, 5), std::vector<int>(5, 1));
  EXPECT_TRUE(PlayerPrefsX::GetIntArray("missing").empty());
  const auto v = PlayerPrefsX::GetVector3Array("missing", Vector3{1.f, 2.f, 3.f}, 2);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[1].x, 1.f);
  EXPECT_EQ(v[1].z, 3.f);
}

struct BadArrayCase {
  const char* stored;
  bool asVector;
  const char* error;
};

TEST_F(PlayerPrefsXTest, CorruptOrMistypedArraysAreEmptyWithAnErrorLine) {
  // Size is judged before type. Two ints read as vectors are corrupt, because 8 bytes are no
  // multiple of 12, while three ints make up 12 bytes and fail only on the type.
  const BadArrayCase cases[] = {
      {"AQEA", false, "Corrupt preference file for k"},          // 3 bytes: half an int
      {"", false, "Corrupt preference file for k"},              // no type byte at all
      {"not base64!", false, "Corrupt preference file for k"},   // not Base64 text
      {"AQEAAAACAAAA", true, "Corrupt preference file for k"},   // two ints are no vector
      {"BQAAgD8AAAA/AAAAwA==", false, "k is not a Int32 array"}, // 12 bytes fit ints
      {"AQEAAAACAAAAAwAAAA==", true, "k is not a Vector3 array"},
  };
  for (const auto& c : cases) {
    store().SetString("k", c.stored);
    // Emptied for each case, so the single line expected below is this case's own.
    driver.log().Clear();
    // The default size of 5 shows that bad content gives an empty array and not the defaults.
    const bool empty = c.asVector ? PlayerPrefsX::GetVector3Array("k", Vector3{}, 5).empty()
                                  : PlayerPrefsX::GetIntArray("k", 1, 5).empty();
    EXPECT_TRUE(empty) << c.stored;
    const auto lines = driver.log().Lines();
    ASSERT_EQ(lines.size(), 1u) << c.stored;
    EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
    EXPECT_EQ(lines[0].text, c.error);
  }
}

TEST_F(PlayerPrefsXTest, AnArrayKeyHoldingAnIntIsCorrupt) {
  // The key exists but holds no text, so it counts as corrupt and not as missing.
  store().SetInt("k", 5);
  EXPECT_TRUE(PlayerPrefsX::GetIntArray("k", 1, 5).empty());
  EXPECT_TRUE(driver.log().Contains("Corrupt preference file for k"));
}

TEST_F(PlayerPrefsXTest, BoolIsTrueOnlyForOne) {
  EXPECT_TRUE(PlayerPrefsX::SetBool("b", true));
  EXPECT_EQ(store().GetInt("b"), 1);
  EXPECT_TRUE(PlayerPrefsX::GetBool("b"));
  PlayerPrefsX::SetBool("b", false);
  EXPECT_EQ(store().GetInt("b"), 0);
  EXPECT_FALSE(PlayerPrefsX::GetBool("b", true));

  // A stored 2 is false even with a default of true: the default is for missing keys only.
  store().SetInt("b", 2);
  EXPECT_FALSE(PlayerPrefsX::GetBool("b", true));

  EXPECT_FALSE(PlayerPrefsX::GetBool("missing"));
  EXPECT_TRUE(PlayerPrefsX::GetBool("missing", true));
}

}  // namespace

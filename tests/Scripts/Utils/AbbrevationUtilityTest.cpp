/*
 * Checks the text AbbreviateNumber makes from a float, first through a table of inputs and
 * expected labels, then with another global locale in place. Below 1000 in size a label has at
 * most one decimal; from there on it has exactly one, plus a suffix.
 */
#include "Scripts/Utils/AbbrevationUtility.h"

#include <gtest/gtest.h>

#include <locale>

namespace {

struct Case {
  float number;
  const char* label;
};

TEST(AbbrevationUtilityTest, LabelsFollowTheThresholds) {
  // The suffix follows the size before rounding: 999999 / 1000 = 999.999 rounds to 1000.0 but
  // stays K.
  const Case cases[] = {
      {0.f, "0"},
      {37.f, "37"},
      {999.f, "999"},
      {999.9f, "999.9"},
      {12.34f, "12.3"},
      {0.5f, "0.5"},
      {-5.f, "-5"},
      {1000.f, "1.0K"},
      {1500.f, "1.5K"},
      {1234.9f, "1.2K"},
      {1250.f, "1.3K"},  // a tie rounds away from zero
      // Ties whose quotient a float cannot hold (1.05f is 1.04999995): still away from zero.
      {1050.f, "1.1K"},
      {1150.f, "1.2K"},
      {-1050.f, "-1.1K"},
      {1049.f, "1.0K"},
      {2250000.f, "2.3M"},
      {1050000000.f, "1.1B"},
      {12.25f, "12.3"},
      {-0.25f, "-0.3"},
      {-1500.f, "-1.5K"},
      {999999.f, "1000.0K"},
      {2500000.f, "2.5M"},
      {1000000000.f, "1.0B"},
      {1.5e12f, "1500.0B"},  // nothing above B
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AbbrevationUtility::AbbreviateNumber(c.number), c.label) << c.number;
  }
}

struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(AbbrevationUtilityTest, DecimalSeparatorComesFromTheGlobalLocale) {
  // The locale owns the new facet and deletes it with its last user.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  const std::string thousands = AbbrevationUtility::AbbreviateNumber(1500.f);
  const std::string billions = AbbrevationUtility::AbbreviateNumber(1.5e12f);
  const std::string plain = AbbrevationUtility::AbbreviateNumber(12.34f);
  // The global locale is process-wide, so it goes back before the checks run.
  std::locale::global(previous);
  EXPECT_EQ(thousands, "1,5K");
  EXPECT_EQ(billions, "1500,0B");  // no grouping separators
  EXPECT_EQ(plain, "12,3");
}

}  // namespace

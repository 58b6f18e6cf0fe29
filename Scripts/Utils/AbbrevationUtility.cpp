#include "Scripts/Utils/AbbrevationUtility.h"

#include <charconv>
#include <cmath>
#include <locale>

namespace {

// Only the separator is taken from the locale: a grouping locale would otherwise insert
// thousands separators into "1500.0B".
char DecimalSeparator() {
  return std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
}

// Digits are written locale-free (std::to_chars) and the separator is put in afterwards, so
// the global C++ locale is the only culture that shows.
std::string Fixed(double value, int decimals) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string text(buffer, result.ptr);
  if (const auto dot = text.find('.'); dot != std::string::npos) text[dot] = DecimalSeparator();
  return text;
}

// Tenths of `value / divisor`, halves away from zero (1050 / 1000 -> "1.1", 1.25 -> "1.3"), as
// money labels are read. A float times ten is exact in double and the thresholds are powers
// of ten, so the only rounding before std::round is the one division: a true tie stays a tie.
// (Dividing in float first would turn 1050 / 1000 into 1.04999995 and round it down.)
std::string FormatOneDecimal(float value, double divisor = 1.0) {
  return Fixed(std::round(static_cast<double>(value) * 10.0 / divisor) / 10.0, 1);
}

}  // namespace

const std::array<AbbrevationUtility::Abbrevation, 3> AbbrevationUtility::abbrevations = {{
    {1000.f, "K"},
    {1000000.f, "M"},
    {1000000000.f, "B"},
}};

std::string AbbrevationUtility::AbbreviateNumber(float number) {
  for (auto it = abbrevations.rbegin(); it != abbrevations.rend(); ++it) {
    if (std::fabs(number) >= it->threshold) {
      return FormatOneDecimal(number, it->threshold) + std::string(it->suffix);
    }
  }
  if (number - std::trunc(number) == 0.f) return Fixed(number, 0);
  return FormatOneDecimal(number);
}

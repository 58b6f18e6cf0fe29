#include "Scripts/Utils/AbbrevationUtility.h"

#include <cmath>
#include <cstdio>
#include <locale>

namespace {

// Only the separator is taken from the locale: a grouping locale would otherwise insert
// thousands separators into "1500.0B".
char DecimalSeparator() {
  return std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
}

// Halves round away from zero (1.25 -> "1.3"), as money labels are read. The float times
// ten is exact in double, so only true ties are rounded up.
std::string FormatOneDecimal(float value) {
  const double tenths = std::round(static_cast<double>(value) * 10.0);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", tenths / 10.0);
  std::string text = buffer;
  if (const auto dot = text.find('.'); dot != std::string::npos) text[dot] = DecimalSeparator();
  return text;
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
      return FormatOneDecimal(number / it->threshold) + std::string(it->suffix);
    }
  }
  if (number - std::trunc(number) == 0.f) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(number));
    return buffer;
  }
  return FormatOneDecimal(number);
}

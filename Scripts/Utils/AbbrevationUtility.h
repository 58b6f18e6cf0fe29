#pragma once
// Short money and price labels: 1500 -> "1.5K", 2.5 million -> "2.5M", 37 -> "37".
#include <array>
#include <string>
#include <string_view>

class AbbrevationUtility {
 public:
  struct Abbrevation {
    float threshold;
    std::string_view suffix;
  };

  // Sorted by ascending threshold; the search runs from the largest down.
  static const std::array<Abbrevation, 3> abbrevations;

  // One digit after the decimal point (rounded) above a threshold or for a fractional
  // number, none for a whole number below 1000. The decimal separator is the one of the
  // global C++ locale (the classic "." unless the application imbues another).
  static std::string AbbreviateNumber(float number);
};

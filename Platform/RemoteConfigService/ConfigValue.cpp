/*
 * Decides whether the stored text reads as true by comparing it, ignoring case, with a fixed list
 * of words.
 */
#include "Platform/RemoteConfigService/ConfigValue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace platform {

bool ConfigValue::BooleanValue() const {
  static constexpr std::array<std::string_view, 6> kTrue{"1", "true", "t", "yes", "y", "on"};
  return std::any_of(kTrue.begin(), kTrue.end(), [this](std::string_view word) {
    // Comparing the sizes first keeps std::equal inside text_, and it makes "yes " with a trailing
    // blank false.
    return word.size() == text_.size() &&
           std::equal(word.begin(), word.end(), text_.begin(), [](char a, char b) {
             return a == std::tolower(static_cast<unsigned char>(b));
           });
  });
}

}  // namespace platform

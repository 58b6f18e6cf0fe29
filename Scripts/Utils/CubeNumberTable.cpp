#include "Scripts/Utils/CubeNumberTable.h"

#include <array>
#include <cstdint>

std::vector<std::string> CubeNumberTable::Build() {
  // Above 8192 the label keeps only the power of two within the decade of levels, so it
  // stays short on a cube face: level 14 reads "16K", not "16384" or "16.4K".
  static constexpr std::array<const char*, 6> kSuffixes = {"", "K", "M", "B", "T", "G"};
  std::vector<std::string> labels;
  labels.reserve(kLevelCount);
  for (int n = 1; n <= kLevelCount; ++n) {
    if (n <= 13) {
      labels.push_back(std::to_string(std::uint32_t{1} << n));
    } else {
      labels.push_back(std::to_string(std::uint32_t{1} << (n % 10)) + kSuffixes[n / 10]);
    }
  }
  return labels;
}

std::string CubeNumberTable::Label(int level) {
  static const std::vector<std::string> table = Build();
  if (level < 1 || level > kLevelCount) return {};
  return table[level - 1];
}

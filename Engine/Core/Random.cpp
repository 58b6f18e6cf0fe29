#include "Engine/Core/Random.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr std::uint64_t kMultiplier = 6364136223846793005ull;
// Stream 54 of the reference implementation, so its published outputs check ours.
constexpr std::uint64_t kStream = (54ull << 1u) | 1u;
}  // namespace

Random& Random::Shared() {
  static Random shared;
  return shared;
}

void Random::Seed(std::uint32_t seed) {
  // The reference PCG32 seeding: the seed is mixed in between two steps.
  state_ = 0;
  inc_ = kStream;
  NextUInt();
  state_ += seed;
  NextUInt();
}

std::uint32_t Random::NextUInt() {
  const std::uint64_t old = state_;
  state_ = old * kMultiplier + inc_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

std::uint32_t Random::Bounded(std::uint32_t bound) {
  std::uint64_t m = std::uint64_t{NextUInt()} * bound;
  auto low = static_cast<std::uint32_t>(m);
  if (low < bound) {
    const std::uint32_t threshold = (0u - bound) % bound;
    while (low < threshold) {
      m = std::uint64_t{NextUInt()} * bound;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<std::uint32_t>(m >> 32u);
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const auto span =
      static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - min);
  return static_cast<int>(static_cast<std::int64_t>(min) + Bounded(span));
}

float Random::Range(float min, float maxInclusive) {
  const float t = Value();
  const float v = std::lerp(min, maxInclusive, t);
  // Rounding (or an infinite span) must not leave the closed interval.
  return std::clamp(v, std::min(min, maxInclusive), std::max(min, maxInclusive));
}

float Random::Value() {
  // 24 bits fill a float's mantissa exactly; dividing by the largest gives [0, 1].
  return static_cast<float>(NextUInt() >> 8u) / 16777215.0f;
}

}  // namespace engine

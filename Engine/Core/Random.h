#pragma once
// The engine's deterministic random generator (PCG32): the same seed gives the same draws
// on every platform and standard library, which the headless replays depend on.
#include <cstdint>

namespace engine {

class Random {
 public:
  static constexpr std::uint32_t kDefaultSeed = 0x5EED1234u;

  explicit Random(std::uint32_t seed = kDefaultSeed) { Seed(seed); }

  // The one generator the game and the service layer draw from.
  static Random& Shared();

  void Seed(std::uint32_t seed);

  // Uniform in [min, maxExclusive); min when maxExclusive <= min.
  int Range(int min, int maxExclusive);
  // Uniform in [min, maxInclusive]; also fine when the bounds are swapped.
  float Range(float min, float maxInclusive);
  // Uniform in [0, 1], both ends included.
  float Value();

  // The raw 32-bit output.
  std::uint32_t NextUInt();

 private:
  // Unbiased draw in [0, bound) (Lemire's multiply-and-reject); bound > 0.
  std::uint32_t Bounded(std::uint32_t bound);

  std::uint64_t state_ = 0;
  std::uint64_t inc_ = 0;
};

}  // namespace engine

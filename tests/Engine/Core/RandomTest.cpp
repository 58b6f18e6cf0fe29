/*
 * Tests the generator for reproducible sequences, correct bounds and an even spread. Fixed seeds
 * make each run draw the same numbers, so the statistical checks cannot fail at random. Integer
 * ranges leave out their upper end, while float ranges and Value may include both ends.
 */
#include "Engine/Core/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <set>
#include <vector>

namespace engine {
namespace {

TEST(RandomTest, MatchesReferencePcg32Outputs) {
  // pcg32-demo, seed 42 on stream 54: the same numbers on every compiler and library.
  Random r(42);
  const std::array<std::uint32_t, 6> expected = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                                 0x83d2f293, 0xbfa4784b, 0xcbed606e};
  for (std::uint32_t e : expected) EXPECT_EQ(r.NextUInt(), e);
}

TEST(RandomTest, SameSeedSameDrawsAndReseedRestarts) {
  Random a(7), b(7), c(8);
  std::vector<float> first;
  bool differs = false;
  for (int i = 0; i < 200; ++i) {
    const int x = a.Range(0, 1000);
    EXPECT_EQ(x, b.Range(0, 1000));
    differs |= x != c.Range(0, 1000);
    first.push_back(a.Value());
    // The results are thrown away, but b and c must advance as far as a did, or the next round
    // would compare draws from different positions.
    b.Value();
    c.Value();
  }
  EXPECT_TRUE(differs);

  a.Seed(7);
  for (int i = 0; i < 200; ++i) {
    // Repeats the integer draw of the first loop, so that the following Value lines up with
    // first[i].
    a.Range(0, 1000);
    EXPECT_EQ(a.Value(), first[static_cast<std::size_t>(i)]);
  }
}

TEST(RandomTest, SharedInstanceIsOneReseedableGenerator) {
  Random& shared = Random::Shared();
  EXPECT_EQ(&shared, &Random::Shared());
  shared.Seed(99);
  // A span of about a billion values makes an equal second draw by chance very unlikely.
  const int x = shared.Range(0, 1 << 30);
  Random::Shared().Seed(99);
  EXPECT_EQ(Random::Shared().Range(0, 1 << 30), x);
}

TEST(RandomTest, IntRangeStaysInBoundsAndReachesEveryValue) {
  struct Case {
    int min, max;
  };
  const Case cases[] = {{0, 1}, {0, 2}, {-5, 5}, {10, 17}, {-100, -90}, {0, 3}};
  Random r(1);
  for (const auto& c : cases) {
    std::set<int> seen;
    // The widest case has 10 values, so 5000 draws leave practically no chance of missing one.
    for (int i = 0; i < 5000; ++i) {
      const int v = r.Range(c.min, c.max);
      ASSERT_GE(v, c.min) << c.min << ".." << c.max;
      ASSERT_LT(v, c.max) << c.min << ".." << c.max;
      seen.insert(v);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min) << c.min << ".." << c.max;
  }
}

TEST(RandomTest, IntRangeEdgeSpans) {
  Random r(3);
  EXPECT_EQ(r.Range(5, 5), 5);
  // An empty or reversed range returns min instead of failing.
  EXPECT_EQ(r.Range(5, 2), 5);
  EXPECT_EQ(r.Range(INT_MAX, INT_MIN), INT_MAX);
  bool negative = false, positive = false;
  for (int i = 0; i < 1000; ++i) {
    // This span is 2^32 - 1, more than a signed int can hold, so subtracting the bounds as ints
    // would overflow.
    const int v = r.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, IntRangeIsEvenlySpread) {
  Random r(2024);
  std::array<int, 10> counts{};
  constexpr int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) ++counts[static_cast<std::size_t>(r.Range(0, 10))];
  for (int n : counts) {
    // The expected count is 10000 per value, with limits of 9500 and 10500. The standard deviation
    // is about 95, so the band is roughly five deviations wide on either side.
    EXPECT_GT(n, kDraws / 10 * 95 / 100);
    EXPECT_LT(n, kDraws / 10 * 105 / 100);
  }
}

TEST(RandomTest, FloatRangeAndValueStayInClosedBounds) {
  struct Case {
    float min, max;
  };
  // Includes equal bounds, reversed bounds, and a span of 6.8e38, which is beyond the largest
  // float.
  const Case cases[] = {{0.f, 1.f}, {-3.5f, 2.25f}, {0.1f, 0.3f}, {4.f, 4.f}, {2.f, -2.f},
                        {-3.4e38f, 3.4e38f}};
  Random r(5);
  for (const auto& c : cases) {
    const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
    float smallest = hi, largest = lo;
    for (int i = 0; i < 5000; ++i) {
      const float v = r.Range(c.min, c.max);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      smallest = std::min(smallest, v);
      largest = std::max(largest, v);
    }
    // The draws cover the interval rather than clustering at one end.
    EXPECT_LE(smallest, lo + (hi - lo) * 0.01f);
    EXPECT_GE(largest, hi - (hi - lo) * 0.01f);
  }
  double sum = 0;
  for (int i = 0; i < 20000; ++i) {
    const float v = r.Value();
    ASSERT_GE(v, 0.f);
    ASSERT_LE(v, 1.f);
    sum += v;
  }
  // The mean of 20000 uniform draws has a standard deviation of about 0.002, so 0.01 is a generous
  // margin.
  EXPECT_NEAR(sum / 20000, 0.5, 0.01);
}

}  // namespace
}  // namespace engine

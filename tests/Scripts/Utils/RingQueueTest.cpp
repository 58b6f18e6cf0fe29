#include "Scripts/Utils/RingQueue.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// Against std::deque through the turns that go wrong in a ring: wrapping round, growing
// while wrapped, emptying and refilling.
TEST(RingQueueTest, KeepsFirstInFirstOutOrderThroughWrapsAndGrowth) {
  RingQueue<int> ring;
  std::deque<int> model;
  int next = 0;
  const auto check = [&] {
    ASSERT_EQ(ring.size(), model.size());
    std::vector<int> seen(ring.begin(), ring.end());
    EXPECT_EQ(seen, std::vector<int>(model.begin(), model.end()));
    if (!model.empty()) {
      EXPECT_EQ(ring.front(), model.front());
      EXPECT_EQ(ring.back(), model.back());
    }
  };
  // Pushes and pops in uneven bursts: the head walks round while the ring grows past 8, 16, 32.
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < round % 7 + 2; ++i) {
      ring.emplace_back(next);
      model.push_back(next++);
    }
    for (int i = 0; i < round % 5 && !model.empty(); ++i) {
      ring.pop_front();
      model.pop_front();
    }
    check();
  }
  while (!model.empty()) {
    ring.pop_front();
    model.pop_front();
  }
  check();
  ring.emplace_back(7);
  EXPECT_EQ(ring.front(), 7);
}

}  // namespace

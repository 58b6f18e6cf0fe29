// The slot allocator under the registry, the routine scheduler and the tween pool: a key
// never finds a later occupant of its slot, and slots released during a pass are not
// handed out again before the pass ends.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/SlotMap.h"

namespace engine {
namespace {

TEST(SlotMapTest, StaleKeysMissTheNextOccupantAndZeroedKeysNeverResolve) {
  SlotMap<std::string> map;
  EXPECT_EQ(map.Find(SlotKey{0, 0}), nullptr);
  const SlotKey first = map.Acquire();
  map[first.index] = "first";
  EXPECT_EQ(map.Find(SlotKey{first.index, 0}), nullptr);
  map.Release(first.index);
  map.Release(first.index);  // twice: the second is ignored
  EXPECT_EQ(map.Find(first), nullptr);

  const SlotKey second = map.Acquire();
  EXPECT_EQ(second.index, first.index) << "the slot is reused";
  EXPECT_NE(second.generation, first.generation);
  map[second.index] = "second";
  EXPECT_EQ(map.Find(first), nullptr);
  ASSERT_NE(map.Find(second), nullptr);
  EXPECT_EQ(*map.Find(second), "second");
  EXPECT_EQ(map.liveCount(), 1u);
}

TEST(SlotMapTest, ReleasesDuringAHeldPassAreReusedOnlyAfterIt) {
  SlotMap<int> map;
  const SlotKey a = map.Acquire();
  const SlotKey b = map.Acquire();
  map.HoldReuse();
  map.Release(a.index);
  const SlotKey during = map.Acquire();
  EXPECT_NE(during.index, a.index) << "a pass must not meet a new value in a slot it left";
  map.ResumeReuse();
  EXPECT_EQ(map.Acquire().index, a.index);
  EXPECT_NE(map.Find(b), nullptr);
  const int* stable = map.Find(b);
  for (int i = 0; i < 1000; ++i) map.Acquire();
  EXPECT_EQ(map.Find(b), stable) << "values never move as slots are added";
}

}  // namespace
}  // namespace engine

/*
 * Exercises the event list: adding, removing, clearing and raising, including changes made by a
 * handler in the middle of a raise. Connection ties a subscription to a scope, and OwnedEvent
 * leaves raising and clearing to its owner while others only subscribe.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Event.h"

namespace engine {
namespace {

TEST(EventTest, AddRemoveClearAndInvoke) {
  Event<int> e;
  int sum = 0;
  EventId a = e.Add([&](int v) { sum += v; });
  e.Add([&](int v) { sum += 10 * v; });
  e.Invoke(1);
  EXPECT_EQ(sum, 11);
  EXPECT_TRUE(e.Remove(a));
  EXPECT_FALSE(e.Remove(a));
  e.Invoke(1);
  EXPECT_EQ(sum, 21);
  e.Clear();
  e.Invoke(1);
  EXPECT_EQ(sum, 21);
  EXPECT_EQ(e.Count(), 0);
}

TEST(EventTest, HandlersMayChangeTheEventWhileItIsRaised) {
  Event<> e;
  std::vector<std::string> calls;
  EventId second = 0;
  // The handler captures both ids by reference, because neither has its final value yet when the
  // lambda is made. They are read only during Invoke, after both Add calls have returned.
  EventId first = e.Add([&] {
    calls.push_back("first");
    e.Remove(first);  // itself
    e.Remove(second);  // a later one: not called in this raise
    e.Add([&] { calls.push_back("added"); });  // first called by the next raise
  });
  second = e.Add([&] { calls.push_back("second"); });
  e.Add([&] { calls.push_back("third"); });
  e.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
  calls.clear();
  e.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"third", "added"}));
}

TEST(EventTest, ClearDuringRaiseStopsTheRest) {
  Event<> e;
  int calls = 0;
  e.Add([&] {
    ++calls;
    e.Clear();
  });
  e.Add([&] { ++calls; });
  e.Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(e.Count(), 0);
}

TEST(EventTest, ConnectionEndsTheSubscriptionWithItsOwner) {
  Event<int> e;
  int got = 0;
  {
    Connection<int> c(e, [&](int v) { got = v; });
    e.Invoke(3);
  }
  e.Invoke(4);
  EXPECT_EQ(got, 3);
  EXPECT_EQ(e.Count(), 0);
}

struct Raiser {
  // Static, so the handler list outlives a single test. Connections or Reset have to empty it.
  inline static OwnedEvent<Raiser, int> onValue;
  static void Raise(int v) { onValue.Invoke(v); }
  static void Reset() { onValue.Clear(); }
};

TEST(EventTest, OwnedEventIsRaisedByItsOwnerAndHeardThroughConnections) {
  int got = 0;
  {
    Connection<int> c = Raiser::onValue.Subscribe([&](int v) { got += v; });
    Raiser::Raise(2);
    EXPECT_EQ(Raiser::onValue.Count(), 1);
  }
  Raiser::Raise(5);  // the connection went with its scope
  EXPECT_EQ(got, 2);
  // This connection is still alive when the owner clears the event, so its destructor later meets
  // a subscription that is already gone.
  Connection<int> kept = Raiser::onValue.Subscribe([&](int v) { got += v; });
  Raiser::Reset();  // the owner clears: the connection ends quietly
  Raiser::Raise(7);
  EXPECT_EQ(got, 2);
}

}  // namespace
}  // namespace engine

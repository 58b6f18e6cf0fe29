// Many touching objects leaving at once (a scene torn down, a frame's destroy queue): the
// broadphase keeps no pair of a removed object, and every contact that ends still ends
// with exits on both sides.
#include <algorithm>
#include <set>
#include <sstream>

#include "tests/Engine/Physics/PhysicsTestSupport.h"

namespace engine::test {
namespace {

class BatchRemovalTest : public PhysicsTest {
 protected:
  // Every broadphase pair joins two objects still in the world, through their own proxies,
  // and is found by the cache's lookup (its hash table is whole); every manifold joins two
  // of them.
  void ExpectNoStalePair() {
    btDiscreteDynamicsWorld& bw = world().bulletWorld();
    const btCollisionObjectArray& objects = bw.getCollisionObjectArray();
    std::set<const btCollisionObject*> live(&objects[0], &objects[0] + objects.size());
    btBroadphasePairArray& pairs = bw.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
      for (btBroadphaseProxy* proxy : {pairs[i].m_pProxy0, pairs[i].m_pProxy1}) {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        ASSERT_TRUE(live.count(obj)) << "pair " << i << " keeps a removed object";
        EXPECT_EQ(obj->getBroadphaseHandle(), proxy);
      }
      EXPECT_EQ(bw.getPairCache()->findPair(pairs[i].m_pProxy0, pairs[i].m_pProxy1), &pairs[i]) << "pair " << i;
    }
    btDispatcher& d = *bw.getDispatcher();
    for (int i = 0; i < d.getNumManifolds(); ++i) {
      const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
      EXPECT_TRUE(live.count(m->getBody0()) && live.count(m->getBody1())) << "manifold " << i;
    }
  }
};

// Boxes side by side on a ground, settled; a set of them destroyed in one frame. The exits
// expected are those of the settled contacts (from the enters) that involve a removed one.
TEST_F(BatchRemovalTest, TouchingBodiesLeaveWithExitsAndNoStalePairs) {
  struct Case {
    const char* what;
    std::vector<int> removed;  // 0: the ground, 1..kBoxes: the boxes
    bool immediately;          // DestroyImmediate one by one, no step between
  };
  constexpr int kBoxes = 5;
  const std::vector<Case> cases = {
      {"the whole scene", {0, 1, 2, 3, 4, 5}, false},
      {"every other box", {1, 3, 5}, false},
      {"every box, the ground stays", {1, 2, 3, 4, 5}, false},
      {"the middle boxes, one by one", {2, 3, 4}, true},
      {"the ground and one box, one by one", {0, 3}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<GameObject*> objects;
    objects.push_back(StaticBox("G", {0, -0.5f, 0}, {20, 1, 20}));
    for (int i = 1; i <= kBoxes; ++i) {
      objects.push_back(DynamicBox("B" + std::to_string(i), {static_cast<float>(i) * 1.0f - 3.f, 0.5f, 0}));
    }
    for (GameObject* go : objects) Record(go);
    Steps(20);
    ASSERT_GE(world().broadphasePairCount(), kBoxes * 2 - 1);  // ground and neighbours
    const std::set<int> gone(k.removed.begin(), k.removed.end());
    ContactJournal expected;
    std::set<std::string> touchingBefore;
    for (const std::string& e : *journal) {
      std::istringstream in(e);
      std::string self, hook, other;
      in >> self >> hook >> other;
      if (hook != "CollisionEnter") continue;
      touchingBefore.insert(e);
      auto index = [](const std::string& name) { return name == "G" ? 0 : std::stoi(name.substr(1)); };
      if (gone.count(index(self)) || gone.count(index(other))) expected.push_back(self + " CollisionExit " + other);
    }
    ASSERT_FALSE(expected.empty());
    const int touchingBeforeCount = world().touchingPairCount();
    journal->clear();

    std::vector<ObjectId> survivors;
    for (int i = 0; i <= kBoxes; ++i) {
      if (!gone.count(i)) survivors.push_back(objects[static_cast<size_t>(i)]->id());
    }
    for (int i : k.removed) {
      if (k.immediately) {
        DestroyImmediate(objects[static_cast<size_t>(i)]);
      } else {
        Destroy(objects[static_cast<size_t>(i)]);
      }
    }
    Steps(1);
    ContactJournal got = *journal;
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(world().touchingPairCount(), touchingBeforeCount - static_cast<int>(expected.size()) / 2);
    ExpectNoStalePair();

    // What stays keeps touching as it did: no enters again, nothing more ends, and the
    // pair cache finds the pairs it kept (none is formed a second time).
    journal->clear();
    const int pairsAfter = world().broadphasePairCount();
    Steps(3);
    if (!gone.count(0)) {
      EXPECT_EQ(*journal, ContactJournal{});
      EXPECT_EQ(world().broadphasePairCount(), pairsAfter);
    }
    ExpectNoStalePair();
    for (ObjectId id : survivors) {
      if (Object* o = driver->engine().registry().Resolve(id)) DestroyImmediate(o);
    }
    Steps(1);
    EXPECT_EQ(world().broadphasePairCount(), 0);
    EXPECT_EQ(world().touchingPairCount(), 0);
    journal->clear();
  }
}

}  // namespace
}  // namespace engine::test

/*
 * Pins down when destruction takes effect and what the rest of the program sees afterwards.
 * Recorder components append their hook names to a shared journal, while Ref handles are read
 * before and after driven frames. Together they tell a queued Destroy, carried out at the end of a
 * frame, from DestroyImmediate, which is finished when it returns.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "Engine/Core/Engine.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

TEST_F(CoreTest, DestroyTakesEffectAtTheEndOfTheFrameAndRefsThenReadNull) {
  auto* go = GameObject::Create("victim");
  auto* r = AddRecorder(go, "v");
  Ref<GameObject> goRef = go;
  Ref<Recorder> compRef = r;
  Ref<Transform> trRef = &go->transform();
  // Gets Awake, OnEnable and Start out of the way. Without this frame, v.Start would turn up in
  // the list expected below.
  driver.Step();
  Destroy(go);
  EXPECT_TRUE(goRef);  // still there until the frame ends
  EXPECT_EQ(compRef.get(), r);
  journal->clear();
  driver.Step();
  EXPECT_THAT(WithoutFixed(), ElementsAre("v.Update", "v.LateUpdate", "v.OnDisable", "v.OnDestroy"));
  EXPECT_FALSE(goRef);
  EXPECT_EQ(compRef.get(), nullptr);
  EXPECT_EQ(trRef.get(), nullptr);
  // A new object reusing the slot is not mistaken for the old one.
  auto* next = GameObject::Create("next");
  EXPECT_FALSE(goRef);
  EXPECT_TRUE(next->IsAlive());
}

TEST_F(CoreTest, DestroyingAComponentLeavesItsObject) {
  auto* go = GameObject::Create("holder");
  auto* r = AddRecorder(go, "r");
  Ref<Recorder> ref = r;
  Destroy(r);
  driver.Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_TRUE(go->IsAlive());
}

TEST_F(CoreTest, ChildrenGoWithTheirParentDisableFirstThenDestroyParentsFirst) {
  auto* parent = GameObject::Create("parent");
  AddRecorder(parent, "p");
  auto* child = GameObject::Create("child", &parent->transform());
  AddRecorder(child, "c");
  Ref<GameObject> childRef = child;
  driver.Step();
  journal->clear();
  DestroyImmediate(parent);
  EXPECT_THAT(*journal, ElementsAre("p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"));
  EXPECT_FALSE(childRef);
  EXPECT_EQ(driver.engine().gameObjectCount(), 0);
}

TEST_F(CoreTest, DestroyImmediateDuringUpdateIsSafeForTheRestOfThePass) {
  class Killer : public Behaviour {
   public:
    Ref<GameObject> victim;
    // Updates run in creation order, so the victim vanishes from a pass that has not reached it
    // yet. In the second frame victim.get() is null, so a null argument has to be accepted too.
    void Update() override { DestroyImmediate(victim.get()); }
  };
  auto* killer = GameObject::Create("killer")->AddComponent<Killer>();
  auto* victim = GameObject::Create("victim");
  AddRecorder(victim, "v");
  AddRecorder(GameObject::Create("after"), "a");
  killer->victim = victim;
  driver.Step();  // first frame: the victim is destroyed before its first Update
  driver.Step();
  EXPECT_THAT(Only("Update"), ElementsAre("a.Update", "a.Update"));
  EXPECT_THAT(Only("OnDestroy"), ElementsAre("v.OnDestroy"));
}

TEST_F(CoreTest, DestroyCalledTwiceOrOnDestroyedObjectsIsHarmless) {
  auto* go = GameObject::Create("twice");
  AddRecorder(go, "t");
  Ref<GameObject> ref = go;
  Destroy(go);
  Destroy(go);
  // The component goes at once while its object is still queued. The end of the frame must not
  // call its OnDestroy again, hence the single entry expected below.
  DestroyImmediate(go->GetComponent<Recorder>());
  driver.Step();
  Destroy(ref.get());  // null by now
  driver.Step();
  EXPECT_EQ(Only("OnDestroy").size(), 1u);
}

TEST_F(CoreTest, DelayedDestroyWaitsScaledTime) {
  auto* go = GameObject::Create("later");
  Ref<GameObject> ref = go;
  Destroy(go, 0.5f);
  // At 0.05 s a frame this stops at 0.45 s, short of the 0.5 s delay. The next 0.1 s brings the
  // total to 0.55 s.
  driver.RunSeconds(0.45f, 0.05f);
  EXPECT_TRUE(ref);
  driver.RunSeconds(0.1f, 0.05f);
  EXPECT_FALSE(ref);
}

TEST_F(CoreTest, OnDestroyMayDestroyOthersInTheSamePass) {
  class Chain : public Behaviour {
   public:
    Ref<GameObject> next;
    // Runs while a is being destroyed at the end of the frame. Only one Step follows, so b has to
    // be picked up by that same pass.
    void OnDestroy() override { Destroy(next.get()); }
  };
  auto* a = GameObject::Create("a");
  auto* b = GameObject::Create("b");
  a->AddComponent<Chain>()->next = b;
  Ref<GameObject> rb = b;
  Destroy(a);
  driver.Step();
  EXPECT_FALSE(rb);
}

}  // namespace
}  // namespace engine::test

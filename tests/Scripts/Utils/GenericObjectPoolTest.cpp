/*
 * Drives a GenericObjectPool through its life: set-up, taking copies, returning them and losing
 * one. Idle copies wait inactive under a holder object and in a queue; GetPooled takes from the
 * front, activates the copy and moves it under a parent, and ReturnToPool puts it at the back.
 * Most tests call Initialize first, since the fixture's pool starts without a template.
 */
#include "Scripts/Utils/GenericObjectPool.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Transform.h"

namespace {

// The driver is a member, so it exists before SetUp creates objects and outlives the test body.
// The other pointers are plain and delete nothing.
class GenericObjectPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    templ = engine::GameObject::CreateTemplate("Spark");
    other = engine::GameObject::CreateTemplate("Smoke");
    pool = engine::GameObject::Create("SparkPool")->AddComponent<GenericObjectPool>();
  }
  // Needs Initialize first, as the holder is reached without a check.
  int IdleChildren() const { return pool->poolHolder->childCount(); }

  engine::HeadlessDriver driver;
  engine::GameObject* templ = nullptr;
  engine::GameObject* other = nullptr;
  GenericObjectPool* pool = nullptr;
};

TEST_F(GenericObjectPoolTest, InitializePrewarmsInactiveCopiesUnderAnInactiveHolder) {
  EXPECT_FALSE(pool->initialized);  // placed without a template: waits for Initialize
  pool->Initialize(templ, nullptr, 3);
  ASSERT_TRUE(pool->initialized);
  ASSERT_TRUE(pool->poolHolder);
  EXPECT_EQ(pool->poolHolder->gameObject().name, "Pool_Spark");
  EXPECT_EQ(pool->poolHolder->parent(), &pool->transform());
  EXPECT_FALSE(pool->poolHolder->gameObject().activeSelf());
  EXPECT_EQ(pool->pool.size(), 3u);
  for (const auto& copy : pool->pool) {
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_FALSE(copy->isTemplate());
    EXPECT_EQ(copy->transform().parent(), pool->poolHolder.get());
  }
}

TEST_F(GenericObjectPoolTest, TakingMoreThanPrewarmedCreatesCopiesThatAllStayWhenReturned) {
  engine::GameObject* parent = engine::GameObject::Create("Parent");
  pool->Initialize(templ, nullptr, 2);
  std::vector<engine::GameObject*> taken;
  // Two copies were prewarmed, so the last three takes have to create their own.
  for (int i = 0; i < 5; ++i) taken.push_back(pool->GetPooled(&parent->transform()));
  EXPECT_TRUE(pool->pool.empty());
  for (auto* obj : taken) {
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->activeInHierarchy());
    EXPECT_EQ(obj->transform().parent(), &parent->transform());
  }
  for (auto* obj : taken) pool->ReturnToPool(obj);
  EXPECT_EQ(pool->pool.size(), 5u);
  EXPECT_EQ(IdleChildren(), 5);
  for (auto* obj : taken) EXPECT_FALSE(obj->activeSelf());
}

TEST_F(GenericObjectPoolTest, ReuseIsFirstInFirstOutAndKeepsThePosition) {
  pool->Initialize(templ, nullptr, 2);
  engine::GameObject* first = pool->GetPooled();
  engine::GameObject* second = pool->GetPooled();
  first->transform().SetPosition({4.f, 5.f, 6.f});
  // Returned in the opposite order to the taking, so a last-in-first-out pool would hand out first
  // here and fail.
  pool->ReturnToPool(second);
  pool->ReturnToPool(first);
  EXPECT_EQ(pool->GetPooled(), second);
  engine::GameObject* again = pool->GetPooled();
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->transform().position().x, 4.f);
}

TEST_F(GenericObjectPoolTest, NullParentMeansTheDefaultParent) {
  engine::GameObject* home = engine::GameObject::Create("Home");
  pool->Initialize(templ, &home->transform(), 1);
  EXPECT_EQ(pool->GetPooled()->transform().parent(), &home->transform());
  // The only prewarmed copy is already out, so this also covers the default parent for a newly
  // created one.
  EXPECT_EQ(pool->GetPooled(nullptr)->transform().parent(), &home->transform());
}

TEST_F(GenericObjectPoolTest, ReturningNullChangesNothing) {
  pool->Initialize(templ, nullptr, 2);
  pool->ReturnToPool(nullptr);
  EXPECT_EQ(pool->pool.size(), 2u);
  EXPECT_EQ(IdleChildren(), 2);
}

TEST_F(GenericObjectPoolTest, AnIdleCopyDestroyedBehindThePoolsBackIsSkipped) {
  pool->Initialize(templ, nullptr, 2);
  // The front copy is next in line, so the following take must pass over its dead entry to reach
  // the survivor.
  engine::GameObject* doomed = pool->pool.front().get();
  engine::GameObject* survivor = pool->pool.back().get();
  engine::Destroy(doomed);
  driver.Step();
  EXPECT_EQ(pool->GetPooled(), survivor);
  engine::GameObject* fresh = pool->GetPooled();  // none idle any more: a new copy
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, survivor);
  EXPECT_TRUE(fresh->activeInHierarchy());
}

TEST_F(GenericObjectPoolTest, SecondInitializeKeepsTheFirstTemplate) {
  pool->Initialize(templ, nullptr, 1);
  pool->Initialize(other, nullptr, 4);
  EXPECT_EQ(pool->prefab.get(), templ);
  EXPECT_EQ(pool->pool.size(), 1u);
  // Uses up the single prewarmed copy; the next one must be built from the stored template, and
  // its name shows which that is.
  pool->GetPooled();
  EXPECT_EQ(pool->GetPooled()->name.find("Spark"), 0u);
}

TEST_F(GenericObjectPoolTest, APoolWithItsTemplateSetSetsItselfUpWhenCreated) {
  engine::GameObject* pooled = engine::GameObject::CreateTemplate("PrewiredPool");
  auto* prewired = pooled->AddComponent<GenericObjectPool>();
  prewired->prefab = templ;
  prewired->prewarmCount = 4;
  EXPECT_FALSE(prewired->initialized);  // no hooks run on a template

  // The live copy carries the template and prewarm count over, so it fills itself with 4 copies
  // without an Initialize call.
  auto* live = engine::Instantiate(prewired);
  ASSERT_TRUE(live->initialized);
  EXPECT_EQ(live->pool.size(), 4u);
  EXPECT_EQ(live->poolHolder->parent(), &live->transform());
}

}  // namespace

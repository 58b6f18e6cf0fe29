// Guns: clamped properties, patterns that only widen, the spread of a shot, one firing
// routine at the rate whatever the switching, the recoil, and a pool that may not grow.
#include "Scripts/Runner/Gun.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/TrailRenderer.h"
#include "Scripts/Runner/Bullet.h"
#include "Scripts/Runner/Cannon.h"
#include "tests/Scripts/Runner/RunnerTestScene.h"

namespace runner_test {
namespace {

using Property = Gun::PropertyType;
using Shoot = Gun::ShootType;

TEST(GunTest, PropertiesAreClampedToTheirRanges) {
  RunnerTestScene scene;
  struct Case {
    Property property;
    float value, expected;
  };
  const Case cases[] = {
      {Property::fireRate, 0.5f, 0.7f}, {Property::fireRate, 12.f, 12.f}, {Property::fireRate, 60.f, 50.f},
      {Property::damage, 80.f, 50.f},   {Property::damage, 0.2f, 1.f},    {Property::fireRange, 10.f, 15.f},
      {Property::fireRange, 100.f, 85.f},
  };
  Gun* gun = scene.MakeGun({}, 2.f);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.property));
    SCOPED_TRACE(c.value);
    gun->SetGunPropertySeperatly(c.property, c.value);
    const float got = c.property == Property::fireRate ? gun->fireRate
                      : c.property == Property::damage ? gun->damage
                                                       : gun->fireRange;
    EXPECT_FLOAT_EQ(got, c.expected);
  }
  // All three at once, with the shot interval following the clamped rate.
  gun->SetGunProperty(100.f, 0.f, 200.f);
  EXPECT_FLOAT_EQ(gun->fireRate, 50.f);
  EXPECT_FLOAT_EQ(gun->damage, 1.f);
  EXPECT_FLOAT_EQ(gun->fireRange, 85.f);
  EXPECT_FLOAT_EQ(gun->fireRateTimer, 1.f / 50.f);
}

TEST(GunTest, PatternsOnlyWiden) {
  RunnerTestScene scene;
  struct Case {
    Shoot current, offered, expected;
  };
  const Case cases[] = {
      {Shoot::singleShoot, Shoot::doubleShoot, Shoot::doubleShoot},
      {Shoot::singleShoot, Shoot::pentaShoot, Shoot::pentaShoot},
      {Shoot::doubleShoot, Shoot::tripleShoot, Shoot::tripleShoot},
      {Shoot::doubleShoot, Shoot::singleShoot, Shoot::doubleShoot},
      {Shoot::tripleShoot, Shoot::doubleShoot, Shoot::tripleShoot},
      {Shoot::tripleShoot, Shoot::pentaShoot, Shoot::pentaShoot},
      {Shoot::pentaShoot, Shoot::tripleShoot, Shoot::pentaShoot},
  };
  Gun* gun = scene.MakeGun({}, 2.f);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.current) * 10 + static_cast<int>(c.offered));
    gun->shootType = c.current;
    gun->SetShootType(c.offered);
    EXPECT_EQ(gun->shootType, c.expected);
  }
}

TEST(GunTest, APentaShotFansFiveBulletsThatComeBackAfterTheirRange) {
  RunnerTestScene scene;
  Gun* gun = scene.MakeGun({0.f, 1.f, 0.f}, 0.7f, Shoot::pentaShoot, 7.f, 85.f);
  gun->FireEnabled(true);
  gun->FireEnabled(false);  // the one shot that leaves at once
  const float expectedYaw[] = {12.f, 7.f, 0.f, -7.f, -12.f};
  std::vector<Bullet*> bullets;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(gun->spawnedBullets[i]);
    Bullet* b = gun->spawnedBullets[i]->GetComponent<Bullet>();
    ASSERT_NE(b, nullptr);
    bullets.push_back(b);
    EXPECT_NEAR(b->speedVector.magnitude(), 43.f, 1e-3f);
    EXPECT_NEAR(std::atan2(b->speedVector.x, b->speedVector.z) * 180.f / 3.14159265f, expectedYaw[i], 1e-3f);
    EXPECT_FLOAT_EQ(b->damageBullet, 7.f);
    EXPECT_FLOAT_EQ(b->fireRangeBullet, 85.f);
    EXPECT_NEAR(b->transform().forward().x, b->speedVector.normalized().x, 1e-4f);
  }
  // 85 / 43 = 1.977 s in flight, then parked; none is destroyed.
  scene.driver.RunSeconds(1.9f, RunnerTestScene::kFrame);
  for (Bullet* b : bullets) EXPECT_TRUE(b->gameObject().activeSelf());
  EXPECT_GT(bullets[2]->transform().position().z, 80.f);
  scene.driver.RunSeconds(0.12f, RunnerTestScene::kFrame);
  for (Bullet* b : bullets) EXPECT_FALSE(b->gameObject().activeSelf());
  EXPECT_EQ(scene.IdleBullets(), 5);
  EXPECT_EQ(scene.BulletsMade(), 5);
}

TEST(GunTest, OneFiringRoutineAtTheRateWhateverTheSwitching) {
  // At 5 shots a second over 0.9 s a gun fires at 0, 0.2, 0.4, 0.6 and 0.8 s.
  struct Case {
    const char* what;
    float offAt, onAgainAt;  // negative: not switched
    bool switchOnTwice;
    int shots;
  };
  const Case cases[] = {
      {"left on", -1.f, -1.f, false, 5},
      {"switched on twice", -1.f, -1.f, true, 5},
      // Back on within the interval: the first routine goes on, no second stream.
      {"off and on within one interval", 0.05f, 0.1f, false, 5},
      // Back on after the routine has ended: a new routine, whose first shot leaves at once
      // (0 s, then 0.45, 0.65 and 0.85 s).
      {"off and on after the interval", 0.05f, 0.45f, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunnerTestScene scene;
    Gun* gun = scene.MakeGun({}, 5.f, Shoot::singleShoot, 1.f, 85.f);  // no bullet comes back within 0.9 s
    gun->FireEnabled(true);
    if (c.switchOnTwice) gun->FireEnabled(true);
    for (float t = 0.f; t < 0.9f - 1e-4f; t += RunnerTestScene::kFrame) {
      if (c.offAt >= 0.f && std::fabs(t - c.offAt) < 0.011f) gun->FireEnabled(false);
      if (c.onAgainAt >= 0.f && std::fabs(t - c.onAgainAt) < 0.011f) gun->FireEnabled(true);
      scene.driver.Step(1, RunnerTestScene::kFrame);
    }
    EXPECT_EQ(scene.BulletsMade(), c.shots);
    EXPECT_TRUE(gun->isFiring());
  }
}

TEST(GunTest, ACopyOfAFiringGunOwnsNoneOfItsRoutine) {
  RunnerTestScene scene;
  Gun* gun = scene.MakeGun({}, 5.f, Shoot::singleShoot, 1.f, 85.f);
  gun->FireEnabled(true);
  Gun* copy = engine::Instantiate(&gun->gameObject())->GetComponent<Gun>();
  EXPECT_FALSE(copy->isFiring());
  copy->FireEnabled(true);  // must start its own stream, not take the source's for running
  EXPECT_TRUE(copy->isFiring());
  gun->FireEnabled(false);
  scene.driver.RunSeconds(0.9f, RunnerTestScene::kFrame);
  EXPECT_FALSE(gun->isFiring());
  EXPECT_TRUE(copy->isFiring());
  EXPECT_EQ(scene.BulletsMade(), 1 + 5);
}

TEST(GunTest, RecoilPlaysOnlyInTheRunSectionAndOneAtATime) {
  struct Case {
    GeneralControl::SectionType section;
    bool recoils;
  };
  for (const Case& c : {Case{GeneralControl::SectionType::RunSection, true},
                        Case{GeneralControl::SectionType::UpgradeSection, false}}) {
    SCOPED_TRACE(static_cast<int>(c.section));
    RunnerTestScene scene;
    scene.control->sectionType = c.section;
    engine::GameObject* holder = engine::GameObject::Create("Holder");
    Gun* gun = scene.MakeGun({}, 0.7f);
    gun->transform().SetParent(&holder->transform());
    gun->transform().SetLocalPosition({0.f, 0.f, 2.f});
    gun->FireEnabled(true);
    EXPECT_EQ(gun->canGunAnim, !c.recoils);
    gun->Fire();  // a second shot during the recoil starts no second recoil
    float nearest = 2.f;
    for (int f = 0; f < 6; ++f) {
      scene.driver.Step(1, RunnerTestScene::kFrame);
      nearest = std::min(nearest, gun->transform().localPosition().z);
    }
    EXPECT_NEAR(nearest, c.recoils ? 2.f - Gun::kRecoilDistance : 2.f, 0.05f);
    scene.driver.RunSeconds(0.2f, RunnerTestScene::kFrame);
    EXPECT_NEAR(gun->transform().localPosition().z, 2.f, 1e-4f);
    EXPECT_TRUE(gun->canGunAnim);
  }
}

TEST(GunTest, APoolThatMayNotGrowFiresOnlyWhatItHolds) {
  RunnerTestScene scene(/*prewarm=*/2, /*canGrow=*/false);
  Gun* gun = scene.MakeGun({}, 0.7f, Shoot::tripleShoot);
  gun->Fire();
  EXPECT_TRUE(gun->spawnedBullets[0]);
  EXPECT_TRUE(gun->spawnedBullets[1]);
  EXPECT_FALSE(gun->spawnedBullets[2]);
  EXPECT_EQ(scene.IdleBullets(), 0);
  gun->Fire();  // nothing idle: nothing fired, nothing made
  EXPECT_FALSE(gun->spawnedBullets[0]);
  scene.driver.RunSeconds(0.5f, RunnerTestScene::kFrame);  // range 15: back after 0.35 s
  EXPECT_EQ(scene.IdleBullets(), 2);
  EXPECT_EQ(scene.BulletsMade(), 2);
}

TEST(GunTest, ACannonFiresLikeAGunWithItsOwnSpeedAndNoPoolOfItsOwnBeforeItsFirstFrame) {
  RunnerTestScene scene;
  engine::GameObject* go = engine::GameObject::Create("Cannon");
  Cannon* cannon = go->AddComponent<Cannon>();
  cannon->SetGunProperty(2.f, 3.f, 40.f);
  cannon->shootType = Shoot::doubleShoot;
  cannon->Fire();  // before its first frame it has no pool and never looks for one
  EXPECT_FALSE(cannon->spawnedBullets[0]);
  scene.driver.Step(1, RunnerTestScene::kFrame);
  cannon->Fire();
  ASSERT_TRUE(cannon->spawnedBullets[1]);
  EXPECT_NEAR(cannon->spawnedBullets[1]->GetComponent<Bullet>()->speedVector.magnitude(), 40.f, 1e-3f);
}

TEST(GunTest, ABulletRelaunchedAtOnceTrailsOnlyFromItsNewFirePoint) {
  RunnerTestScene scene(/*prewarm=*/1, /*canGrow=*/false);
  Gun* gun = scene.MakeGun({0.f, 1.f, 0.f}, 0.7f);
  gun->Fire();
  scene.driver.Step(5, RunnerTestScene::kFrame);
  Bullet* bullet = gun->spawnedBullets[0]->GetComponent<Bullet>();
  ASSERT_TRUE(bullet->trail);
  ASSERT_GE(bullet->trail->positionCount(), 3) << "the bullet template trails";
  // Consumed by a target and fired again in the same frame from a gun elsewhere (the
  // trail's points are still young: only clearing keeps them off the new flight).
  bullet->ReturnToPool();
  gun->transform().SetPosition({5.f, 1.f, 0.f});
  gun->Fire();
  ASSERT_EQ(gun->spawnedBullets[0].get(), &bullet->gameObject());
  scene.driver.Step(2, RunnerTestScene::kFrame);
  ASSERT_GE(bullet->trail->positionCount(), 1);
  for (int i = 0; i < bullet->trail->positionCount(); ++i) EXPECT_NEAR(bullet->trail->GetPosition(i).x, 5.f, 1e-4f);
}

}  // namespace
}  // namespace runner_test

// Bullets: launch and lifetime (an older lifetime never parks a relaunched bullet), pooled
// and never destroyed, what each kind of contact leaves of them (chests let them fly on), no
// target jumped at the largest physics step, and the bullet shooter's catch, re-emission and
// busy time.
#include "Scripts/Runner/Bullet.h"

#include <gtest/gtest.h>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/BoxCollider.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Gates/Gate.h"
#include "Scripts/Runner/BulletShooter.h"
#include "Scripts/Track/Chest.h"
#include "Scripts/Track/Man.h"
#include "Scripts/Track/Obstacle.h"
#include "tests/Scripts/Runner/RunnerTestScene.h"

namespace runner_test {
namespace {

Bullet* Take(RunnerTestScene& scene, engine::Vector3 at) {
  engine::GameObject* go = scene.pool->GetPooled(nullptr);
  go->transform().SetPosition(at);
  return go->GetComponent<Bullet>();
}

TEST(BulletTest, ARelaunchRestartsTheRangeAndTheOlderLifetimeLeavesTheBulletFlying) {
  RunnerTestScene scene;
  Bullet* b = Take(scene, {});
  b->Go({0.f, 0.f, 43.f}, 2.f, 43.f, nullptr);  // 1 s in flight
  scene.driver.RunSeconds(0.5f, RunnerTestScene::kFrame);
  EXPECT_NEAR(b->transform().position().z, 21.5f, 0.9f);
  b->Go({0.f, 0.f, 43.f}, 2.f, 86.f, nullptr);  // 2 s from now
  scene.driver.RunSeconds(0.7f, RunnerTestScene::kFrame);
  EXPECT_TRUE(b->gameObject().activeSelf()) << "parked by the first launch's lifetime";
  scene.driver.RunSeconds(1.4f, RunnerTestScene::kFrame);
  EXPECT_FALSE(b->gameObject().activeSelf());
  EXPECT_EQ(scene.IdleBullets(), 1);
}

TEST(BulletTest, SteadyFiringReusesTheSameBulletsAndDestroysNone) {
  RunnerTestScene scene;
  Gun* gun = scene.MakeGun({}, 20.f, Gun::ShootType::tripleShoot);  // range 15: 0.35 s in flight
  gun->FireEnabled(true);
  scene.driver.RunSeconds(1.f, RunnerTestScene::kFrame);
  const int made = scene.BulletsMade();
  EXPECT_GE(made, 3 * 7);
  scene.driver.RunSeconds(2.f, RunnerTestScene::kFrame);
  EXPECT_EQ(scene.BulletsMade(), made);
  gun->FireEnabled(false);
  scene.driver.RunSeconds(0.5f, RunnerTestScene::kFrame);
  EXPECT_EQ(scene.IdleBullets(), made);
}

TEST(BulletTest, ChestsAndContactsWithoutARuleLetTheBulletFlyOnIntoWhatLiesBehind) {
  struct Case {
    const char* what;
    const char* tag;
    bool chest;  // a Chest of value 10 on the front target
  };
  const Case cases[] = {
      {"an untagged body", "Untagged", false},
      {"a chest, which counts the damage", "chest", true},
      {"a part tagged chest that is none", "chest", false},
      {"the finish line", "finishLine", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunnerTestScene scene;
    HitRecorder* front = scene.MakeTarget({0.f, 0.f, 5.f}, {2.f, 2.f, 0.2f}, c.tag);
    Chest* chest = nullptr;
    if (c.chest) {
      chest = front->gameObject().AddComponent<Chest>();
      chest->value = 10.f;
    }
    HitRecorder* behind = scene.MakeTarget({0.f, 0.f, 8.f}, {2.f, 2.f, 0.2f}, "Untagged");
    scene.driver.Step(1, RunnerTestScene::kFrame);
    Bullet* b = Take(scene, {});
    b->Go({0.f, 0.f, 43.f}, 1.f, 15.f, nullptr);
    scene.driver.RunSeconds(0.3f, RunnerTestScene::kFrame);
    EXPECT_EQ(front->hits, 1);
    EXPECT_EQ(behind->hits, 1);
    EXPECT_TRUE(b->gameObject().activeSelf());
    if (chest) {
      EXPECT_FLOAT_EQ(chest->value, 9.f);
    }
  }
}

TEST(BulletTest, TargetsTakeTheDamageAndConsumeTheBulletOrLetItFlyOn) {
  // Each target sits 5 units ahead in a trigger box of its own tag; a bullet of damage 3
  // flies into it. Obstacles and men start at damage per second x 8 = 80.
  struct Case {
    const char* what;
    const char* tag;
    void (*build)(engine::GameObject& target);
    bool consumed;
    bool (*hit)(engine::GameObject& target);
  };
  const Case cases[] = {
      {"an obstacle", "obstacle", [](engine::GameObject& t) { t.AddComponent<Obstacle>(); }, true,
       [](engine::GameObject& t) { return t.GetComponent<Obstacle>()->value == 77.f; }},
      {"a part of an obstacle", "obstacle",
       [](engine::GameObject& t) {
         engine::GameObject* body = engine::GameObject::Create("Body");
         body->AddComponent<Obstacle>();
         t.transform().SetParent(&body->transform());
       },
       true, [](engine::GameObject& t) { return t.transform().parent()->gameObject().GetComponent<Obstacle>()->value == 77.f; }},
      {"something tagged obstacle that is none", "obstacle", [](engine::GameObject&) {}, false,
       [](engine::GameObject&) { return true; }},
      {"a man", "man", [](engine::GameObject& t) { t.AddComponent<Man>(); }, true,
       [](engine::GameObject& t) { return t.GetComponent<Man>()->value == 77.f; }},
      {"a gate, whose number rises by the damage", "gate",
       [](engine::GameObject& t) { t.AddComponent<Gate>()->startValueRatio = 0.f; }, true,
       [](engine::GameObject& t) { return t.GetComponent<Gate>()->value == 3.f; }},
      {"an open final box, collected by the shot", "cubeSpawner",
       [](engine::GameObject& t) { t.AddComponent<CubeSpawner>()->isFinalCubeSpawner = true; }, true,
       [](engine::GameObject& t) { return !t.activeSelf(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunnerTestScene scene;
    scene.control->damagePerSecond = 10.f;
    engine::GameObject* target = &scene.MakeTarget({0.f, 0.f, 5.f}, {2.f, 2.f, 0.5f}, c.tag)->gameObject();
    c.build(*target);
    scene.driver.Step(2, RunnerTestScene::kFrame);
    Bullet* b = Take(scene, {});
    b->Go({0.f, 0.f, 43.f}, 3.f, 15.f, nullptr);
    scene.driver.RunSeconds(0.2f, RunnerTestScene::kFrame);
    EXPECT_EQ(b->gameObject().activeSelf(), !c.consumed);
    EXPECT_TRUE(c.hit(*target));
  }
}

TEST(BulletTest, ABulletThatCrossesTwoTargetsInOneStepDamagesOnlyOne) {
  RunnerTestScene scene;
  engine::Time::SetFixedDeltaTime(0.025f);
  scene.control->damagePerSecond = 10.f;
  Obstacle* near = scene.MakeTarget({0.f, 0.f, 5.f}, {2.f, 2.f, 0.05f}, "obstacle")->gameObject().AddComponent<Obstacle>();
  Obstacle* far = scene.MakeTarget({0.f, 0.f, 5.3f}, {2.f, 2.f, 0.05f}, "obstacle")->gameObject().AddComponent<Obstacle>();
  scene.driver.Step(2, 0.025f);
  Bullet* b = Take(scene, {0.f, 0.f, 4.5f});
  b->Go({0.f, 0.f, 43.f}, 3.f, 15.f, nullptr);  // both faces lie within its first step
  scene.driver.Step(2, 0.025f);
  EXPECT_FALSE(b->gameObject().activeSelf());
  EXPECT_FLOAT_EQ((80.f - near->value) + (80.f - far->value), 3.f);
}

TEST(BulletTest, NoShotJumpsTheThinnestTargetAtTheLargestStep) {
  RunnerTestScene scene;
  constexpr float kLargestStep = 0.025f;
  engine::Time::SetFixedDeltaTime(kLargestStep);
  // 43 units a second: 1.075 units a step against a face a hundredth of a unit thick, wide
  // enough for the whole penta fan.
  HitRecorder* face = scene.MakeTarget({0.f, 1.f, 10.33f}, {8.f, 4.f, 0.01f}, "Untagged");
  scene.driver.Step(1, kLargestStep);
  Gun* gun = scene.MakeGun({0.f, 1.f, 0.f}, 50.f, Gun::ShootType::pentaShoot, 1.f, 85.f);
  const auto burst = [&] {
    gun->FireEnabled(true);
    scene.driver.RunSeconds(0.3f, kLargestStep);
    gun->FireEnabled(false);
    scene.driver.RunSeconds(2.2f, kLargestStep);  // every bullet back in the pool
  };
  burst();
  const int launched = scene.BulletsMade();  // none came back while the burst lasted
  ASSERT_GE(launched, 5 * 10);
  EXPECT_EQ(face->hits, launched) << "some bullets stepped over the face";
  // The same bullets again, taken from where they were parked: met once more each, and not
  // swept along their jump back to the gun.
  burst();
  EXPECT_EQ(scene.BulletsMade(), launched);
  EXPECT_EQ(face->hits, 2 * launched);
}

class BulletShooterTest : public ::testing::Test {
 protected:
  // A shooter at z = 5 with three ports turned -20, 0 and +20 degrees, a little beyond it.
  void SetUp() override {
    engine::GameObject* go = engine::GameObject::Create("BulletShooter");
    go->tag = "bulletShooter";
    go->transform().SetPosition({0.f, 0.f, 5.f});
    go->AddComponent<engine::BoxCollider>(engine::Vector3{3.f, 2.f, 1.f})->SetIsTrigger(true);
    engine::GameObject* ports = engine::GameObject::Create("Ports", &go->transform());
    for (float yaw : {-20.f, 0.f, 20.f}) {
      engine::GameObject* port = engine::GameObject::Create("Port", &ports->transform());
      port->transform().SetLocalPosition({yaw / 20.f, 0.f, 0.4f});
      port->transform().SetLocalRotation(engine::Quaternion::Euler(0.f, yaw, 0.f));
    }
    shooter = go->AddComponent<BulletShooter>();
    shooter->porstTr = &ports->transform();
    scene.driver.Step(1, RunnerTestScene::kFrame);
  }

  RunnerTestScene scene;
  BulletShooter* shooter = nullptr;
};

TEST_F(BulletShooterTest, TheFirstBulletGoesOnFromEveryPortAndOneWithinTheBusyTimeGoesBack) {
  ASSERT_EQ(shooter->shootPorts.size(), 3u);
  // Two bullets side by side reach the shooter's face in the same step.
  Bullet* a = Take(scene, {-0.5f, 0.f, 3.8f});
  Bullet* b = Take(scene, {0.5f, 0.f, 3.8f});
  a->Go({0.f, 0.f, 30.f}, 6.f, 40.f, nullptr);
  b->Go({0.f, 0.f, 30.f}, 6.f, 40.f, nullptr);
  const auto flyingBullets = [&] { return scene.driver.engine().FindObjectsOfType<Bullet>(); };
  for (int f = 0; f < 10 && (a->speedVector.x == 0.f && b->speedVector.x == 0.f); ++f) {
    scene.driver.Step(1, RunnerTestScene::kFrame);
  }
  ASSERT_NE(a->gameObject().activeSelf(), b->gameObject().activeSelf()) << "one re-emitted, one back in the pool";
  Bullet* caught = a->gameObject().activeSelf() ? a : b;
  EXPECT_EQ(scene.IdleBullets(), 1);

  // Port 0 sends the caught bullet on; the others send new ones, all as it was.
  const auto flying = flyingBullets();
  ASSERT_EQ(flying.size(), 3u);
  for (const Bullet* f : flying) {
    EXPECT_NEAR(f->speedVector.magnitude(), 30.f, 1e-3f);
    EXPECT_FLOAT_EQ(f->damageBullet, 6.f);
    EXPECT_FLOAT_EQ(f->fireRangeBullet, 40.f);
  }
  EXPECT_NEAR(caught->speedVector.x, -30.f * std::sin(20.f * engine::Mathf::Deg2Rad), 1e-3f);

  // The new bullets are born inside the shooter and leave it without being caught again.
  scene.driver.RunSeconds(0.3f, RunnerTestScene::kFrame);
  EXPECT_EQ(flyingBullets().size(), 3u);
  EXPECT_TRUE(shooter->canShoot);
  EXPECT_TRUE(shooter->canHitAnim);
  EXPECT_EQ(shooter->transform().localScale(), engine::Vector3::one);

  // Ready again: the next bullet is re-emitted from every port.
  Bullet* third = Take(scene, {0.f, 0.f, 3.8f});
  third->Go({0.f, 0.f, 30.f}, 1.f, 40.f, nullptr);
  scene.driver.RunSeconds(0.1f, RunnerTestScene::kFrame);
  EXPECT_EQ(flyingBullets().size(), 6u);
}

}  // namespace
}  // namespace runner_test

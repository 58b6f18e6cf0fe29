// The level's runner firing: its guns stand inside its trigger, so the bullets they fire
// must never touch the runner itself.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Collision.h"
#include "Scripts/Runner/Bullet.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Runner/RunObject.h"
#include "Scripts/Sections/GeneralControl.h"
#include "tests/Content/Sections/LevelSceneFixture.h"

namespace {

// Counts every contact, trigger or solid, its object reports with a bullet.
class BulletContacts : public engine::Behaviour {
 public:
  int count = 0;
  void OnTriggerEnter(engine::Collider& other) override { Count(other); }
  void OnCollisionEnter(const engine::Collision& collision) override { Count(*collision.collider); }

 private:
  void Count(const engine::Collider& other) { count += other.GetComponent<Bullet>() ? 1 : 0; }
};

class RunnerShotsTest : public LevelSceneFixture {};

TEST_F(RunnerShotsTest, AGunOnTheRunnerFiresWithoutTouchingTheRunnerOrItsOwnBullets) {
  Enter();
  control->runnerParentObj->SetActive(true);
  RunObject* runner = control->runObject.get();
  ASSERT_NE(runner, nullptr);
  auto* contacts = runner->gameObject().AddComponent<BulletContacts>();
  engine::GameObject* go = engine::GameObject::Create("Gun", &runner->transform());
  go->transform().SetLocalPosition(engine::Vector3::zero);
  Gun* gun = go->AddComponent<Gun>();
  gun->firePoint = &go->transform();
  gun->SetGunProperty(20.f, 1.f, 15.f);
  gun->shootType = Gun::ShootType::pentaShoot;
  gun->FireEnabled(true);
  game.driver.RunSeconds(0.2f);
  // The five bullets of a shot leave side by side, overlapping at the muzzle.
  std::vector<BulletContacts*> bulletContacts;
  for (const auto& bullet : gun->spawnedBullets) {
    if (bullet) bulletContacts.push_back(bullet->AddComponent<BulletContacts>());
  }
  game.driver.RunSeconds(0.8f);
  gun->FireEnabled(false);
  EXPECT_TRUE(gun->spawnedBullets[4]) << "the gun fired whole shots";
  EXPECT_EQ(contacts->count, 0);
  ASSERT_FALSE(bulletContacts.empty());
  for (const BulletContacts* c : bulletContacts) EXPECT_EQ(c->count, 0) << "bullets fly through each other";
}

}  // namespace

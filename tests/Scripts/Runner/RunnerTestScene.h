#pragma once
// A small runner scene for the runner's tests: a headless engine, a GeneralControl that only
// holds the shared bullet pool (the game's bullet template) and the section, guns made from
// nothing but a Gun and a fire point, and helpers to count what the pool holds.
#include <memory>
#include <string>

#include "Content/Templates/GameTemplates.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/BoxCollider.h"
#include "Scripts/Runner/Bullet.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Utils/GenericObjectPool.h"

namespace runner_test {

// Records every bullet that touches it; tagged as the test needs.
class HitRecorder : public engine::Behaviour {
 public:
  int hits = 0;
  void OnTriggerEnter(engine::Collider& other) override {
    if (other.GetComponent<Bullet>()) ++hits;
  }
};

class RunnerTestScene {
 public:
  static constexpr float kFrame = 0.02f;

  explicit RunnerTestScene(int prewarm = 0, bool canGrow = true) {
    engine::Log::SetEchoToStderr(false);
    engine::Time::SetFixedDeltaTime(kFrame);
    engine::GameObject* go = engine::GameObject::Create("GeneralControl");
    control = go->AddComponent<GeneralControl>();
    // Only a holder of the pool and the section here: its own section flow stays off.
    control->SetEnabled(false);
    control->sectionType = GeneralControl::SectionType::RunSection;
    engine::GameObject* poolObj = engine::GameObject::Create("BulletPool", &go->transform());
    pool = poolObj->AddComponent<GenericObjectPool>();
    pool->canGrow = canGrow;
    pool->Initialize(GameTemplates::Get().bullet.get(), nullptr, prewarm);
    control->objectPooler = pool;
  }
  ~RunnerTestScene() { engine::Log::SetEchoToStderr(true); }

  // A gun at `at` facing +z with its fire point on it.
  Gun* MakeGun(engine::Vector3 at, float fireRate, Gun::ShootType type = Gun::ShootType::singleShoot,
               float damage = 1.f, float range = 15.f) {
    engine::GameObject* go = engine::GameObject::Create("Gun");
    go->transform().SetPosition(at);
    Gun* gun = go->AddComponent<Gun>();
    gun->firePoint = &go->transform();
    gun->SetGunProperty(fireRate, damage, range);
    gun->shootType = type;
    return gun;
  }

  // A box of `size` at `at` with a tag, recording the bullets that touch it.
  HitRecorder* MakeTarget(engine::Vector3 at, engine::Vector3 size, const std::string& tag) {
    engine::GameObject* go = engine::GameObject::Create("Target_" + tag);
    go->tag = tag;
    go->transform().SetPosition(at);
    go->AddComponent<engine::BoxCollider>(size)->SetIsTrigger(true);
    return go->AddComponent<HitRecorder>();
  }

  int IdleBullets() const { return static_cast<int>(pool->pool.size()); }
  // Every bullet the pool ever made: those parked and those flying.
  int BulletsMade() {
    return static_cast<int>(driver.engine().FindObjectsOfType<Bullet>(true).size());
  }

  engine::HeadlessDriver driver;
  GeneralControl* control = nullptr;
  GenericObjectPool* pool = nullptr;
};

}  // namespace runner_test

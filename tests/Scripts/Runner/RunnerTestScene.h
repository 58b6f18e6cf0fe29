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
#include "Engine/Physics/Rigidbody.h"
#include "Scripts/Runner/Bullet.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Runner/RunObject.h"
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

  // The runner as the level builds it: a kinematic box between bounds at x = -3 and +3,
  // carrying one gun (the mounted one) for SetGunCount to copy.
  RunObject* MakeRunner(float gunFireRate = 2.f) {
    engine::GameObject* root = engine::GameObject::Create("RunnerRoot");
    engine::GameObject* go = engine::GameObject::Create("Runner", &root->transform());
    go->transform().SetPosition({0.f, 0.5f, 0.f});
    go->AddComponent<engine::BoxCollider>(engine::Vector3{RunObject::kColliderWidthPerGun, 1.f, 1.5f});
    go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    runner = go->AddComponent<RunObject>();
    runner->limitPoint1 = &engine::GameObject::Create("LimitPoint1", &root->transform())->transform();
    runner->limitPoint1->SetPosition({3.f, 0.f, 0.f});
    runner->limitPoint2 = &engine::GameObject::Create("LimitPoint2", &root->transform())->transform();
    runner->limitPoint2->SetPosition({-3.f, 0.f, 0.f});
    Gun* gun = MakeGun({}, gunFireRate, Gun::ShootType::singleShoot, 1.f, 15.f);
    gun->transform().SetParent(&go->transform());
    gun->transform().SetLocalPosition(engine::Vector3::zero);
    runner->guns.emplace_back(gun);
    control->runObject = runner;
    return runner;
  }

  // One frame of the started run: the steering offset and the forward step, as the section
  // controller passes them.
  void Drive(float steer = 0.f, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      runner->Move({steer, 0.f, kFrame * 8.75f});
      driver.Step(1, kFrame);
    }
  }

  int IdleBullets() const { return static_cast<int>(pool->pool.size()); }
  // Every bullet the pool ever made: those parked and those flying.
  int BulletsMade() {
    return static_cast<int>(driver.engine().FindObjectsOfType<Bullet>(true).size());
  }

  engine::HeadlessDriver driver;
  GeneralControl* control = nullptr;
  GenericObjectPool* pool = nullptr;
  RunObject* runner = nullptr;
};

}  // namespace runner_test

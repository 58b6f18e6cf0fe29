// The worst runner frame: the runner steering with five guns firing the penta pattern (up to
// 50 shots a second each, range 85: about 2500 bullets in flight), the final section's 23
// rows of 3 numbered boxes counting down under the hits, recoil and spiral tweens running.
// Reports the median and worst frame, the heap allocations per steady frame (counted at the
// malloc level; required 0), and the ratio to a bare Bullet world holding the same bodies and
// doing the same physics work (the bullets moved by hand, swept along their step as the
// engine sweeps continuous triggers, the same static boxes). The argument is the number of
// bullets in flight (250, 1000, 2500), reached through the fire rate.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Content/Templates/GameTemplates.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/LayerMask.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/TextMesh.h"
#include "Scripts/Runner/Bullet.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Runner/RunObject.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Track/Obstacle.h"
#include "Scripts/Utils/GenericObjectPool.h"
#include "bench/support/BareWorld.h"
#include "bench/support/BenchSupport.h"

namespace {

using namespace engine;

constexpr float kStep = 0.02f;  // the physics step at 50 shots a second; one per frame
constexpr int kGuns = 5;
constexpr int kBulletsPerShot = 5;
constexpr float kRange = Gun::kMaxFireRange;
constexpr float kFlightSeconds = kRange / Gun::kBulletSpeed;
constexpr int kRows = 23;
constexpr int kBoxesPerRow = 3;
constexpr float kFirstRowZ = 60.f;
constexpr float kRowGap = 3.f;
constexpr float kBoxSize = 1.5f;
constexpr float kBulletRadius = 0.125f;  // the template's unit sphere at scale 0.25
// Two full sweeps of the steering and a flight: the pool and every list have grown to what
// the run needs.
constexpr int kWarmUpFrames = 600;
constexpr int kFrames = 500;
// Large enough that no run breaks a box, small enough that a hit of 1 shows in a float.
constexpr float kBoxValue = 1e6f;

// The fire rate that keeps `inFlight` bullets in the air (before the boxes take some).
float FireRateFor(int inFlight) {
  return static_cast<float>(inFlight) / (kGuns * kBulletsPerShot * kFlightSeconds);
}

Vector3 BoxPosition(int row, int col) {
  return {static_cast<float>(col - 1) * 2.f, 0.75f, kFirstRowZ + static_cast<float>(row) * kRowGap};
}

double ThreadCpuMicros() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

// The runner section as the game runs it, built the way the level builder builds it.
class EngineScene {
 public:
  explicit EngineScene(int inFlight) {
    Time::SetFixedDeltaTime(kStep);
    GameObject* managers = GameObject::Create("GeneralControl");
    control_ = managers->AddComponent<GeneralControl>();
    control_->SetEnabled(false);  // only the section, the pool and the run's numbers
    control_->sectionType = GeneralControl::SectionType::RunSection;
    control_->damagePerSecond = 50.f;
    pool_ = GameObject::Create("BulletPool", &managers->transform())->AddComponent<GenericObjectPool>();
    // Prewarmed as a level would be for this gun: the shots' timing drifts against the frames,
    // so the number in flight peaks now and then a little above its mean.
    pool_->Initialize(GameTemplates::Get().bullet.get(), nullptr, inFlight + inFlight / 10 + 25);
    control_->objectPooler = pool_;

    GameObject* runnerGo = GameObject::Create("Runner");
    // The guns fire from inside the runner's box: bullets and runner never meet, as the
    // level's layers have it.
    runnerGo->layer = LayerMask::NameToLayer("Runner");
    Physics::IgnoreLayerCollision(LayerMask::NameToLayer("Bullet"), runnerGo->layer);
    runnerGo->transform().SetPosition({0.f, 0.5f, 0.f});
    runnerGo->AddComponent<BoxCollider>(Vector3{RunObject::kColliderWidthPerGun, 1.f, 1.5f});
    runnerGo->AddComponent<Rigidbody>()->SetIsKinematic(true);
    runner_ = runnerGo->AddComponent<RunObject>();
    runner_->limitPoint1 = &GameObject::Create("LimitPoint1")->transform();
    runner_->limitPoint1->SetPosition({4.f, 0.f, 0.f});
    runner_->limitPoint2 = &GameObject::Create("LimitPoint2")->transform();
    runner_->limitPoint2->SetPosition({-4.f, 0.f, 0.f});
    GameObject* gunGo = GameObject::Create("Gun", &runnerGo->transform());
    Gun* gun = gunGo->AddComponent<Gun>();
    gun->firePoint = &gunGo->transform();
    gun->SetGunProperty(FireRateFor(inFlight), 1.f, kRange);
    gun->shootType = Gun::ShootType::pentaShoot;
    runner_->guns.emplace_back(gun);
    control_->runObject = runner_;
    runner_->SetGunCount(kGuns, false);

    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kBoxesPerRow; ++col) {
        GameObject* box = GameObject::Create("FinalBox");
        box->tag = "obstacle";
        box->transform().SetPosition(BoxPosition(row, col));
        box->AddComponent<BoxCollider>(Vector3::one * kBoxSize)->SetIsTrigger(true);
        Obstacle* obstacle = box->AddComponent<Obstacle>();
        obstacle->valueText = GameObject::Create("Value", &box->transform())->AddComponent<TextMesh>();
        obstacle->spiralTr = &GameObject::Create("Spiral", &box->transform())->transform();
        obstacle->spiralLastPoint = &GameObject::Create("SpiralEnd", &box->transform())->transform();
        obstacle->spiralLastPoint->SetLocalPosition({0.f, 0.5f, 0.f});
        obstacles_.push_back(obstacle);
      }
    }
    driver_.Step(1, kStep);
    // Values no run breaks: every hit counts a box down and none leaves the rows.
    for (Obstacle* o : obstacles_) o->SetValue(kBoxValue);
    for (int i = 0; i < kWarmUpFrames; ++i) Frame();
  }

  void Frame() {
    // Steering from side to side, standing still otherwise, so that the run never ends.
    steer_ = runner_->transform().position().x > 3.f ? -0.05f : (runner_->transform().position().x < -3.f ? 0.05f : steer_);
    runner_->Move({steer_, 0.f, 0.f});
    driver_.Step(1, kStep);
  }

  int inFlight() const { return pool_made() - static_cast<int>(pool_->pool.size()); }
  int pool_made() const { return made_; }
  void CountMade() { made_ = static_cast<int>(driver_.engine().FindObjectsOfType<Bullet>(true).size()); }
  float valueTaken() const {
    float taken = 0.f;
    for (const Obstacle* o : obstacles_) taken += kBoxValue - o->value;
    return taken;
  }
  float fireRate() const { return runner_->guns.front()->fireRate; }

 private:
  HeadlessDriver driver_;
  GeneralControl* control_ = nullptr;
  GenericObjectPool* pool_ = nullptr;
  RunObject* runner_ = nullptr;
  std::vector<Obstacle*> obstacles_;
  float steer_ = 0.05f;
  int made_ = 0;
};

// The same bodies in a plain Bullet world: the bullets as kinematic spheres moved by hand
// each step and swept from their last pose as the engine sweeps its continuous triggers,
// the boxes as static triggers, the runner as a kinematic box. Bullets that reach a box or
// their range start again at their gun, so the number in flight matches the engine's.
class BareScene {
 public:
  explicit BareScene(int inFlight) : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setForceUpdateAllAabbs(false);
    boxShape_ = std::make_unique<btBoxShape>(btVector3(kBoxSize, kBoxSize, kBoxSize) * 0.5f);
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kBoxesPerRow; ++col) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(boxShape_.get());
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        const Vector3 p = BoxPosition(row, col);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        world_.addCollisionObject(o.get(), kStatic, kKinematic);
        objects_.push_back(std::move(o));
      }
    }
    runnerShape_ = std::make_unique<btBoxShape>(btVector3(RunObject::kColliderWidthPerGun * kGuns, 1.f, 1.5f) * 0.5f);
    runner_ = AddKinematic(runnerShape_.get(), {0.f, 0.5f, 0.f});
    sphere_ = std::make_unique<btSphereShape>(kBulletRadius);
    // Spread evenly over their flight, as steady firing leaves them.
    for (int i = 0; i < inFlight; ++i) {
      Flier f;
      f.body = AddKinematic(sphere_.get(), {});
      f.yaw = kYaw[i % kBulletsPerShot] * SIMD_RADS_PER_DEG;
      f.gunX = static_cast<float>((i / kBulletsPerShot) % kGuns) * RunObject::kGunSpacing - 1.5f;
      f.travelled = static_cast<float>(i) / static_cast<float>(inFlight) * kRange;
      Place(f);
      fliers_.push_back(f);
    }
    for (int i = 0; i < kWarmUpFrames; ++i) Frame();
  }
  ~BareScene() { bench::RemoveAll(world_, objects_); }

  void Frame() {
    const float d = Gun::kBulletSpeed * kStep;
    for (Flier& f : fliers_) {
      const btTransform from = f.body->getWorldTransform();
      f.travelled += d;
      if (f.travelled > kRange) f.travelled = 0.f;
      Place(f);
      HitCollector hits;
      // Only the boxes, as the engine's pair rules let a bullet meet only them here.
      hits.m_collisionFilterGroup = kKinematic;
      hits.m_collisionFilterMask = kStatic;
      world_.convexSweepTest(sphere_.get(), from, f.body->getWorldTransform(), hits);
      if (hits.hit) {
        ++boxHits_;
        f.travelled = 0.f;
        Place(f);
      }
    }
    world_.stepSimulation(kStep, 0, kStep);
  }
  long long boxHits() const { return boxHits_; }

 private:
  enum Group : int { kStatic = 1, kKinematic = 4 };
  static constexpr float kYaw[kBulletsPerShot] = {12.f, 7.f, 0.f, -7.f, -12.f};

  struct Flier {
    btRigidBody* body = nullptr;
    float yaw = 0.f, gunX = 0.f, travelled = 0.f;
  };
  struct HitCollector : btCollisionWorld::ConvexResultCallback {
    bool hit = false;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override {
      hit = true;
      return 1.f;
    }
  };

  btRigidBody* AddKinematic(btCollisionShape* shape, Vector3 at) {
    btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, shape);
    auto body = std::make_unique<btRigidBody>(info);
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT |
                            btCollisionObject::CF_NO_CONTACT_RESPONSE);
    body->forceActivationState(DISABLE_DEACTIVATION);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
    world_.addRigidBody(body.get(), kKinematic, kStatic);
    btRigidBody* raw = body.get();
    objects_.push_back(std::move(body));
    return raw;
  }
  static void Place(Flier& f) {
    btTransform t = btTransform::getIdentity();
    t.setOrigin(btVector3(f.gunX + std::sin(f.yaw) * f.travelled, 0.5f, std::cos(f.yaw) * f.travelled));
    f.body->setWorldTransform(t);
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::unique_ptr<btCollisionShape> boxShape_, runnerShape_;
  std::unique_ptr<btSphereShape> sphere_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<Flier> fliers_;
  btRigidBody* runner_ = nullptr;
  long long boxHits_ = 0;
};

void BM_RunnerFrame(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  const int target = static_cast<int>(state.range(0));
  EngineScene engineScene(target);
  engineScene.CountMade();
  const int madeBeforeRun = engineScene.pool_made();
  BareScene bare(engineScene.inFlight());

  bench::FrameAllocations allocs;
  std::vector<double> frameUs, bareUs;
  frameUs.reserve(kFrames);
  bareUs.reserve(kFrames);
  int inFlightSum = 0;
  const float takenBefore = engineScene.valueTaken();
  for (auto _ : state) {
    allocs.Begin();
    const double t0 = ThreadCpuMicros();
    engineScene.Frame();
    const double t1 = ThreadCpuMicros();
    allocs.End();
    bare.Frame();
    const double t2 = ThreadCpuMicros();
    frameUs.push_back(t1 - t0);
    bareUs.push_back(t2 - t1);
    inFlightSum += engineScene.inFlight();
  }
  engineScene.CountMade();
  allocs.Report(state);
  const double frames = static_cast<double>(state.iterations());
  const double median = Percentile(frameUs, 0.5);
  const double bareMedian = Percentile(bareUs, 0.5);
  state.counters["median_ms"] = median / 1000.0;
  state.counters["worst_ms"] = *std::max_element(frameUs.begin(), frameUs.end()) / 1000.0;
  state.counters["bare_median_ms"] = bareMedian / 1000.0;
  state.counters["ratio_to_bare"] = bareMedian > 0 ? median / bareMedian : 0.0;
  state.counters["bullets_in_flight"] = inFlightSum / frames;
  state.counters["fire_rate"] = engineScene.fireRate();
  state.counters["pool_grew_in_run"] = engineScene.pool_made() - madeBeforeRun;
  state.counters["box_hits_per_frame"] = (engineScene.valueTaken() - takenBefore) / frames;
  state.counters["bare_box_hits_per_frame"] = static_cast<double>(bare.boxHits()) / (frames + kWarmUpFrames);
  Log::SetEchoToStderr(true);
}
BENCHMARK(BM_RunnerFrame)
    ->ArgName("bullets")
    ->Arg(250)
    ->Arg(1000)
    ->Arg(2500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFrames);

}  // namespace

BENCHMARK_MAIN();

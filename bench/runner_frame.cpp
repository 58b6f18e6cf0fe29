// The worst runner frame: the runner steering with five guns firing the penta pattern (up to
// 50 shots a second each, range 85: about 2500 bullets in flight), the final section's 23
// rows of 3 numbered boxes counting down under the hits, recoil and spiral tweens running.
// Reports the median and worst frame, the heap allocations per steady frame (counted at the
// malloc level; required 0), and the ratio to a bare Bullet world holding the same bodies and
// doing the same physics work (the bullets moved by hand, swept along their step as the
// engine sweeps continuous triggers, the same static boxes, bullets pairing with bullets in
// the broadphase where the engine lets them meet), each world measured in a run of its own.
// Times are thread CPU time, so a busy machine blurs them less. The argument is the number of
// bullets in flight (250, 1000, 2500), reached through the fire rate; the second whether
// bullets meet bullets (the layer matrix as the game has it: they do) or not (a matrix that
// ignores Bullet with Bullet, which the game does not need). A table of every row is
// printed at the end.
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
#include "Engine/Physics/PhysicsWorld.h"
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
// The most bullets the game can keep in the air: every gun at the top fire rate and range,
// none stopped by a target.
constexpr float kMostInFlight = kGuns * kBulletsPerShot * Gun::kMaxFireRate * kFlightSeconds;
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
  EngineScene(int inFlight, bool bulletsMeet) {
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
    const int bulletLayer = LayerMask::NameToLayer("Bullet");
    Physics::IgnoreLayerCollision(bulletLayer, runnerGo->layer);
    if (!bulletsMeet) Physics::IgnoreLayerCollision(bulletLayer, bulletLayer);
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
  int touchingPairs() { return PhysicsWorld::Of(driver_.engine()).touchingPairCount(); }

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
// the boxes as static triggers, the runner as a kinematic box. Bullets pair with bullets in
// Bullet's broadphase when they meet in the engine. Bullets that reach a box or
// their range start again at their gun, so the number in flight matches the engine's.
class BareScene {
 public:
  BareScene(int inFlight, bool bulletsMeet)
      : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setForceUpdateAllAabbs(false);
    boxShape_ = std::make_unique<btBoxShape>(btVector3(kBoxSize, kBoxSize, kBoxSize) * 0.5f);
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kBoxesPerRow; ++col) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(boxShape_.get());
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        const Vector3 p = BoxPosition(row, col);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        world_.addCollisionObject(o.get(), kStatic, kBullet | kRunner);
        objects_.push_back(std::move(o));
      }
    }
    runnerShape_ = std::make_unique<btBoxShape>(btVector3(RunObject::kColliderWidthPerGun * kGuns, 1.f, 1.5f) * 0.5f);
    runner_ = AddKinematic(runnerShape_.get(), {0.f, 0.5f, 0.f}, kRunner, kStatic);
    sphere_ = std::make_unique<btSphereShape>(kBulletRadius);
    // Spread evenly over their flight, as steady firing leaves them.
    for (int i = 0; i < inFlight; ++i) {
      Flier f;
      f.body = AddKinematic(sphere_.get(), {}, kBullet, bulletsMeet ? kStatic | kBullet : kStatic);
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
      hits.m_collisionFilterGroup = kBullet;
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
  enum Group : int { kStatic = 1, kRunner = 2, kBullet = 4 };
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

  btRigidBody* AddKinematic(btCollisionShape* shape, Vector3 at, int group, int mask) {
    btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, shape);
    auto body = std::make_unique<btRigidBody>(info);
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT |
                            btCollisionObject::CF_NO_CONTACT_RESPONSE);
    body->forceActivationState(DISABLE_DEACTIVATION);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
    world_.addRigidBody(body.get(), group, mask);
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

struct Row {
  int bullets;
  bool bulletsMeet;
  double inFlight, medianMs, p99Ms, worstMs, bareMedianMs, allocsPerFrame;
  long long allocsWorst;
  double touchingPairs;
};
std::vector<Row>& Rows() {
  static std::vector<Row> rows;
  return rows;
}

void BM_RunnerFrame(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  const int target = static_cast<int>(state.range(0));
  const bool bulletsMeet = state.range(1) != 0;
  EngineScene engineScene(target, bulletsMeet);
  engineScene.CountMade();
  const int madeBeforeRun = engineScene.pool_made();

  bench::FrameAllocations allocs;
  std::vector<double> frameUs, bareUs;
  frameUs.reserve(kFrames);
  bareUs.reserve(kFrames);
  int inFlightSum = 0;
  long long pairSum = 0;
  const float takenBefore = engineScene.valueTaken();
  for (auto _ : state) {
    allocs.Begin();
    const double t0 = ThreadCpuMicros();
    engineScene.Frame();
    const double t1 = ThreadCpuMicros();
    allocs.End();
    frameUs.push_back(t1 - t0);
    inFlightSum += engineScene.inFlight();
    pairSum += engineScene.touchingPairs();
  }
  engineScene.CountMade();
  allocs.Report(state);
  const double frames = static_cast<double>(state.iterations());
  // The baseline runs on its own afterwards with as many bullets as the engine had in
  // flight: frames of the two worlds taken in turns would each run with the other's data
  // in the caches, which no game frame does.
  BareScene bare(static_cast<int>(inFlightSum / frames), bulletsMeet);
  for (int i = 0; i < kFrames; ++i) {
    const double t0 = ThreadCpuMicros();
    bare.Frame();
    bareUs.push_back(ThreadCpuMicros() - t0);
  }
  const double median = Percentile(frameUs, 0.5);
  const double bareMedian = Percentile(bareUs, 0.5);
  state.counters["median_ms"] = median / 1000.0;
  const double worst = *std::max_element(frameUs.begin(), frameUs.end());
  state.counters["worst_ms"] = worst / 1000.0;
  state.counters["p99_ms"] = Percentile(frameUs, 0.99) / 1000.0;
  state.counters["bare_median_ms"] = bareMedian / 1000.0;
  state.counters["ratio_to_bare"] = bareMedian > 0 ? median / bareMedian : 0.0;
  state.counters["bullets_in_flight"] = inFlightSum / frames;
  state.counters["fire_rate"] = engineScene.fireRate();
  state.counters["pool_grew_in_run"] = engineScene.pool_made() - madeBeforeRun;
  state.counters["box_hits_per_frame"] = (engineScene.valueTaken() - takenBefore) / frames;
  state.counters["bare_box_hits_per_frame"] = static_cast<double>(bare.boxHits()) / (kFrames + kWarmUpFrames);
  state.counters["touching_pairs"] = static_cast<double>(pairSum) / frames;
  Rows().push_back({target, bulletsMeet, inFlightSum / frames, median / 1000.0, Percentile(frameUs, 0.99) / 1000.0,
                    worst / 1000.0, bareMedian / 1000.0, allocs.perFrame(), allocs.worst(),
                    static_cast<double>(pairSum) / frames});
  Log::SetEchoToStderr(true);
}

void PrintSummary() {
  if (Rows().empty()) return;
  std::printf("\nWorst runner frame, one fixed step of %.2f s a frame, thread CPU time\n", kStep);
  std::printf("Most bullets in flight the game allows: %d guns x %d bullets x %.0f shots/s x (%.0f / %.0f units/s) = %.0f\n",
              kGuns, kBulletsPerShot, Gun::kMaxFireRate, kRange, Gun::kBulletSpeed, kMostInFlight);
  std::printf("(the boxes of the final rows stop some, so fewer are in flight at that fire rate)\n\n");
  std::printf("%8s %13s %10s %10s %9s %9s %15s %7s %13s %14s\n", "bullets", "bullets meet", "in flight", "median ms",
              "p99 ms", "worst ms", "bare median ms", "ratio", "allocs/frame", "touching pairs");
  for (const Row& r : Rows()) {
    std::printf("%8d %13s %10.0f %10.2f %9.2f %9.2f %15.2f %7.2f %13.2f %14.0f\n", r.bullets,
                r.bulletsMeet ? "yes" : "no", r.inFlight, r.medianMs, r.p99Ms, r.worstMs, r.bareMedianMs,
                r.bareMedianMs > 0 ? r.medianMs / r.bareMedianMs : 0.0, r.allocsPerFrame, r.touchingPairs);
  }
  std::printf("\nRequired: 0 allocations a steady frame, worst frame under 4 ms; goal: under 1 ms.\n");
}
BENCHMARK(BM_RunnerFrame)
    ->ArgNames({"bullets", "bullets_meet"})
    ->Args({250, 1})
    ->Args({1000, 1})
    ->Args({2500, 1})
    ->Args({2500, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFrames);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
  return 0;
}

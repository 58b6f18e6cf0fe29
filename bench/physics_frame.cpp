// 1500 frames at the game's smallest fixed step (7.5 ms) of a busy scene, from its start:
// 300 dynamic cubes settling on a plane and 200 fast kinematic bullets crossing trigger
// gates above them, through the engine (sync, step, write-back, contact dispatch) and
// through a bare Bullet world set up exactly as the engine sets up its own: the same
// objects, flags and order, the same pair rules (nothing between static things, solids only
// with a dynamic one) as collision groups and masks, the same friction and damping, boxes
// refreshed only for active objects. Both print the pairs their broadphase keeps and the
// touching manifolds, so a reader sees the work is the same, and their heap allocations
// per settled frame; the ratio engine / bare, measured side by side, is printed at the end
// (required at most 1.3, goal at most 1.1).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Physics/SphereCollider.h"
#include "bench/support/BareWorld.h"
#include "bench/support/BenchSupport.h"

namespace {

using namespace engine;

constexpr float kStep = 0.0075f;
constexpr int kCubes = 300;
constexpr int kBullets = 200;
constexpr int kGates = 20;
constexpr float kBulletSpeed = 60.f;
constexpr int kWarmUpFrames = 1;  // measured from the start: the cubes settle during the run
constexpr int kSettleFrames = 400;  // ...but allocations are counted once they have settled
// The engine's defaults: friction of every collider, angular drag of every body.
constexpr float kFriction = 0.6f;
constexpr float kAngularDrag = 0.05f;

Vector3 CubePosition(int i) {
  return {static_cast<float>(i % 20) * 1.2f - 12.f, 0.5f + static_cast<float>(i / 100) * 1.1f,
          static_cast<float>((i / 20) % 5) * 1.2f};
}
// Above the top layer of cubes (which ends at y = 3.2): bullets that knocked cubes about
// would make both worlds chaotic, and which one did more work would be down to chance.
Vector3 BulletStart(int i) {
  return {static_cast<float>(i % 20) * 0.8f - 8.f, 3.5f + static_cast<float>(i / 20) * 0.3f, -30.f};
}
float GateZ(int g) { return -20.f + static_cast<float>(g) * 2.5f; }

struct GateCounter : Behaviour {
  int hits = 0;
  void OnTriggerEnter(Collider&) override { ++hits; }
};

// The bullets fly to z = +30 and wrap round, so every frame has gates being crossed.
struct BulletMover : Behaviour {
  void FixedUpdate() override {
    Vector3 p = transform().position();
    p.z += kBulletSpeed * Time::deltaTime();
    if (p.z > 30.f) p.z = -30.f;
    transform().SetPosition(p);
  }
};

int ActiveBodies(btDynamicsWorld& w) {
  int n = 0;
  for (int i = 0; i < w.getNumCollisionObjects(); ++i) {
    const btCollisionObject* o = w.getCollisionObjectArray()[i];
    n += !o->isStaticOrKinematicObject() && o->isActive();
  }
  return n;
}

int TouchingManifolds(btDispatcher& dispatcher) {
  int touching = 0;
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    touching += dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0;
  }
  return touching;
}

// The scene in the engine, warmed up.
class EngineScene {
 public:
  EngineScene() {
    Log::SetEchoToStderr(false);
    Time::SetFixedDeltaTime(kStep);
    GameObject* ground = GameObject::Create("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>(Vector3{100, 1, 100});
    for (int i = 0; i < kCubes; ++i) {
      GameObject* go = GameObject::Create("Cube");
      go->transform().SetPosition(CubePosition(i));
      go->AddComponent<BoxCollider>();
      go->AddComponent<Rigidbody>();
    }
    for (int g = 0; g < kGates; ++g) {
      GameObject* gate = GameObject::Create("Gate");
      gate->transform().SetPosition({0, 4.5f, GateZ(g)});
      gate->AddComponent<BoxCollider>(Vector3{20, 4, 0.5f})->SetIsTrigger(true);
      gates_.push_back(gate->AddComponent<GateCounter>());
    }
    for (int i = 0; i < kBullets; ++i) {
      GameObject* go = GameObject::Create("Bullet");
      go->transform().SetPosition(BulletStart(i));
      go->AddComponent<SphereCollider>(0.15f);
      go->AddComponent<Rigidbody>()->SetIsKinematic(true);
      go->AddComponent<BulletMover>();
    }
    for (int i = 0; i < kWarmUpFrames; ++i) Frame();
  }
  ~EngineScene() { Log::SetEchoToStderr(true); }
  void Frame() { driver_.Step(1, kStep); }
  PhysicsWorld& world() { return PhysicsWorld::Of(driver_.engine()); }
  void Report(benchmark::State& state) {
    int hits = 0;
    for (GateCounter* g : gates_) hits += g->hits;
    state.counters["gate_enters"] = hits;
    state.counters["broadphase_pairs"] = world().broadphasePairCount();
    state.counters["touching_manifolds"] = TouchingManifolds(*world().bulletWorld().getDispatcher());
    state.counters["awake_bodies"] = ActiveBodies(world().bulletWorld());
  }

 private:
  HeadlessDriver driver_;
  std::vector<GateCounter*> gates_;
};

void BM_EngineFrame(benchmark::State& state) {
  EngineScene scene;
  const std::int64_t stepsBefore = scene.world().stepCount();
  bench::FrameAllocations allocs(kSettleFrames);
  for (auto _ : state) {
    allocs.Begin();
    scene.Frame();
    allocs.End();
  }
  allocs.Report(state);
  scene.Report(state);
  state.counters["steps_per_frame"] =
      static_cast<double>(scene.world().stepCount() - stepsBefore) / static_cast<double>(state.iterations());
}

// The engine's pair rules as Bullet's own collision groups and masks.
enum Group : int { kStatic = 1, kStaticTrigger = 2, kKinematic = 4, kDynamic = 16 };
constexpr int kStaticMeets = kDynamic;
constexpr int kStaticTriggerMeets = kKinematic | kDynamic;
constexpr int kKinematicMeets = kStaticTrigger | kDynamic;
constexpr int kDynamicMeets = kStatic | kStaticTrigger | kKinematic | kDynamic;

// Bullet's damping for the engine's "lose drag * dt of the velocity per step".
float DampingFor(float drag, float dt) { return 1.f - std::pow(std::max(0.f, 1.f - drag * dt), 1.f / dt); }

// The same bodies in a plain Bullet world: kinematic bullets moved by hand each step and
// the touching manifolds read after it, no engine around it.
class BareScene {
 public:
  BareScene() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    world_.setForceUpdateAllAabbs(false);
    // In the order the engine adds them: static colliders as they register, then bodies.
    AddStatic(std::make_unique<btBoxShape>(btVector3(50, 0.5f, 50)), btVector3(0, -0.5f, 0), false);
    for (int g = 0; g < kGates; ++g) {
      AddStatic(std::make_unique<btBoxShape>(btVector3(10, 2, 0.25f)), btVector3(0, 4.5f, GateZ(g)), true);
    }
    // Bodies enter in the engine's build order for bodies registered together.
    const size_t bodies = kCubes + kBullets;
    const size_t stride = PhysicsWorld::BuildOrderStride(bodies);
    for (size_t i = 0, k = 0; i < bodies; ++i, k = (k + stride) % bodies) {
      if (k < kCubes) {
        AddCube(static_cast<int>(k));
      } else {
        AddBullet(static_cast<int>(k - kCubes));
      }
    }
    // The bullets in the order of their places, as the benchmark moves them.
    std::sort(bullets_.begin(), bullets_.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    for (int i = 0; i < kWarmUpFrames; ++i) Frame();
  }
  ~BareScene() { bench::RemoveAll(world_, objects_); }
  void Frame() {
    for (auto& [index, b] : bullets_) {
      btTransform t = b->getWorldTransform();
      btVector3 p = t.getOrigin();
      p.setZ(p.z() + kBulletSpeed * kStep);
      if (p.z() > 30.f) p.setZ(-30.f);
      t.setOrigin(p);
      b->setWorldTransform(t);
    }
    world_.stepSimulation(kStep, 0, kStep);
    touching_ = TouchingManifolds(dispatcher_);
    benchmark::DoNotOptimize(touching_);
  }
  void Report(benchmark::State& state) {
    state.counters["broadphase_pairs"] = world_.getPairCache()->getNumOverlappingPairs();
    state.counters["touching_manifolds"] = touching_;
    state.counters["awake_bodies"] = ActiveBodies(world_);
  }

 private:
  void AddCube(int i) {
    auto shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia;
    shape->calculateLocalInertia(1.f, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, shape.get(), inertia);
    info.m_friction = kFriction;
    auto body = std::make_unique<btRigidBody>(info);
    Vector3 p = CubePosition(i);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    body->setDamping(DampingFor(0.f, kStep), DampingFor(kAngularDrag, kStep));
    world_.addRigidBody(body.get(), kDynamic, kDynamicMeets);
    shapes_.push_back(std::move(shape));
    objects_.push_back(std::move(body));
  }
  void AddBullet(int i) {
    auto shape = std::make_unique<btSphereShape>(0.15f);
    btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, shape.get());
    info.m_friction = kFriction;
    auto body = std::make_unique<btRigidBody>(info);
    // Mass 0 made it static; a kinematic body is not (as the engine sets it).
    body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                            btCollisionObject::CF_KINEMATIC_OBJECT);
    body->forceActivationState(DISABLE_DEACTIVATION);
    Vector3 p = BulletStart(i);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    body->setInterpolationWorldTransform(body->getWorldTransform());
    world_.addRigidBody(body.get(), kKinematic, kKinematicMeets);
    bullets_.push_back({i, body.get()});
    shapes_.push_back(std::move(shape));
    objects_.push_back(std::move(body));
  }
  // Static colliders and triggers are plain collision objects, asleep like static bodies.
  void AddStatic(std::unique_ptr<btCollisionShape> shape, btVector3 at, bool trigger) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape.get());
    o->setFriction(kFriction);
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                         (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    o->forceActivationState(ISLAND_SLEEPING);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    world_.addCollisionObject(o.get(), trigger ? kStaticTrigger : kStatic,
                              trigger ? kStaticTriggerMeets : kStaticMeets);
    shapes_.push_back(std::move(shape));
    objects_.push_back(std::move(o));
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<std::pair<int, btRigidBody*>> bullets_;
  int touching_ = 0;
};

void BM_BareBulletFrame(benchmark::State& state) {
  BareScene scene;
  bench::FrameAllocations allocs(kSettleFrames);
  for (auto _ : state) {
    allocs.Begin();
    scene.Frame();
    allocs.End();
  }
  allocs.Report(state);
  scene.Report(state);
}

double ThreadCpuMicros() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

// The ratio itself: both scenes side by side, frame after frame, each frame timed on the
// thread's CPU clock, so that the machine's changing load weighs on both alike.
void BM_EngineOverBare(benchmark::State& state) {
  EngineScene engine;
  BareScene bare;
  double engineUs = 0, bareUs = 0;
  for (auto _ : state) {
    const double t0 = ThreadCpuMicros();
    engine.Frame();
    const double t1 = ThreadCpuMicros();
    bare.Frame();
    const double t2 = ThreadCpuMicros();
    engineUs += t1 - t0;
    bareUs += t2 - t1;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["engine_us"] = engineUs / frames;
  state.counters["bare_us"] = bareUs / frames;
  state.counters["ratio"] = bareUs > 0 ? engineUs / bareUs : 0.0;
  state.counters["engine_pairs"] = engine.world().broadphasePairCount();
}

// All run the same frames after the same warm-up, so that they end in the same state; the
// median of five runs is reported (the machine's load varies).
constexpr int kFrames = 1500;
constexpr int kRuns = 5;
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFrames)->Repetitions(kRuns)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareBulletFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFrames)->Repetitions(kRuns)->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineOverBare)->Unit(benchmark::kMicrosecond)->Iterations(kFrames)->Repetitions(kRuns)->ReportAggregatesOnly(true);

// The console report plus the median CPU time per frame and the pair counts, kept for the
// summary.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.iterations == 0 || r.aggregate_name != "median") continue;
      const std::string name = r.run_name.function_name;
      perFrame[name] = r.GetAdjustedCPUTime();
      auto pairs = r.counters.find("broadphase_pairs");
      if (pairs != r.counters.end()) this->pairs[name] = pairs->second.value;
      auto ratio = r.counters.find("ratio");
      if (ratio != r.counters.end()) this->ratio = ratio->second.value;
    }
  }
  std::map<std::string, double> perFrame;
  std::map<std::string, double> pairs;
  double ratio = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("broadphase pairs: engine %.0f, bare Bullet %.0f\n", reporter.pairs["BM_EngineFrame"],
              reporter.pairs["BM_BareBulletFrame"]);
  std::printf("separate runs: engine %.0f us, bare Bullet %.0f us per frame\n", reporter.perFrame["BM_EngineFrame"],
              reporter.perFrame["BM_BareBulletFrame"]);
  if (reporter.ratio > 0) {
    std::printf("engine frame / bare Bullet frame (side by side) = %.3f (required <= 1.3, goal <= 1.1)\n",
                reporter.ratio);
  }
  benchmark::Shutdown();
  return 0;
}

// Loading and unloading a scene's bodies: N objects with a box collider and a body (N =
// 300, 1000, 3000) created, built by the first step, destroyed and torn down by the next.
// Either the bodies are made kinematic as they are added (a scene builder) or they are
// built dynamic and then switched all at once (a scene that freezes its content). Prints
// the cost of 3000 against 1000 (required: at most 3.5 times).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <time.h>

#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "bench/support/BenchSupport.h"

namespace {

using namespace engine;

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

enum Mode { kAddedKinematic = 0, kSwitchedAtOnce = 1 };

void BM_LoadUnload(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  const int n = static_cast<int>(state.range(0));
  const auto mode = static_cast<Mode>(state.range(1));
  HeadlessDriver driver;
  Time::SetFixedDeltaTime(HeadlessDriver::kFrame);
  driver.Step(1);
  std::vector<GameObject*> objects;
  std::vector<Rigidbody*> bodies;
  objects.reserve(static_cast<size_t>(n));
  bodies.reserve(static_cast<size_t>(n));
  double loadMs = 0, unloadMs = 0, createMs = 0;
  int builtPairs = 0;
  for (auto _ : state) {
    objects.clear();
    bodies.clear();
    const double t0 = ThreadCpuMs();
    for (int i = 0; i < n; ++i) {
      GameObject* go = GameObject::Create("Box");
      go->transform().SetPosition({static_cast<float>(i % 60) * 1.5f, 0.f, static_cast<float>(i / 60) * 1.5f});
      go->AddComponent<BoxCollider>();
      auto* rb = go->AddComponent<Rigidbody>();
      rb->SetUseGravity(false);
      if (mode == kAddedKinematic) rb->SetIsKinematic(true);
      objects.push_back(go);
      bodies.push_back(rb);
    }
    const double tc = ThreadCpuMs();
    createMs += tc - t0;
    driver.Step(1);
    if (mode == kSwitchedAtOnce) {
      for (Rigidbody* rb : bodies) rb->SetIsKinematic(true);
      driver.Step(1);
    }
    const double t1 = ThreadCpuMs();
    builtPairs = PhysicsWorld::Of(driver.engine()).broadphasePairCount();
    for (GameObject* go : objects) Destroy(go);
    driver.Step(1);
    const double t2 = ThreadCpuMs();
    loadMs += t1 - t0;
    unloadMs += t2 - t1;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["load_ms"] = loadMs / runs;
  state.counters["of_which_objects_ms"] = createMs / runs;
  state.counters["unload_ms"] = unloadMs / runs;
  state.counters["total_ms"] = (loadMs + unloadMs) / runs;
  state.counters["pairs"] = builtPairs;
  Log::SetEchoToStderr(true);
}
BENCHMARK(BM_LoadUnload)
    ->ArgNames({"N", "switched"})
    ->ArgsProduct({{300, 1000, 3000}, {kAddedKinematic, kSwitchedAtOnce}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The same boxes as kinematic bodies of a bare Bullet world, added, stepped once, removed
// and stepped again: what Bullet's own structures cost at each size on this machine.
void BM_BareLoadUnload(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setForceUpdateAllAabbs(false);
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  double loadMs = 0, unloadMs = 0;
  for (auto _ : state) {
    const double t0 = ThreadCpuMs();
    for (int i = 0; i < n; ++i) {
      auto shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
      auto body = std::make_unique<btRigidBody>(0.f, nullptr, shape.get());
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->forceActivationState(DISABLE_DEACTIVATION);
      body->setWorldTransform(btTransform(
          btQuaternion::getIdentity(),
          btVector3(static_cast<float>(i % 60) * 1.5f, 0.f, static_cast<float>(i / 60) * 1.5f)));
      world.addRigidBody(body.get(), 4, 2 | 8 | 16);
      shapes.push_back(std::move(shape));
      bodies.push_back(std::move(body));
    }
    world.stepSimulation(HeadlessDriver::kFrame, 0, HeadlessDriver::kFrame);
    const double t1 = ThreadCpuMs();
    for (auto& b : bodies) world.removeRigidBody(b.get());
    bodies.clear();
    shapes.clear();
    world.stepSimulation(HeadlessDriver::kFrame, 0, HeadlessDriver::kFrame);
    const double t2 = ThreadCpuMs();
    loadMs += t1 - t0;
    unloadMs += t2 - t1;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["load_ms"] = loadMs / runs;
  state.counters["unload_ms"] = unloadMs / runs;
  state.counters["total_ms"] = (loadMs + unloadMs) / runs;
}
BENCHMARK(BM_BareLoadUnload)
    ->ArgName("N")
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The console report plus the median total per (N, mode), for the summary (mode -1: bare).
class LoadReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.aggregate_name != "median") continue;
      auto total = r.counters.find("total_ms");
      int n = 0, mode = 0;
      if (std::sscanf(r.run_name.args.c_str(), "N:%d/switched:%d", &n, &mode) != 2) {
        if (std::sscanf(r.run_name.args.c_str(), "N:%d", &n) != 1) continue;
        mode = -1;
      }
      if (total != r.counters.end()) totals[{mode, n}] = total->second.value;
    }
  }
  std::map<std::pair<int, int>, double> totals;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  LoadReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int mode : {-1, static_cast<int>(kAddedKinematic), static_cast<int>(kSwitchedAtOnce)}) {
    auto small = reporter.totals.find({mode, 1000});
    auto large = reporter.totals.find({mode, 3000});
    if (small == reporter.totals.end() || large == reporter.totals.end() || small->second <= 0) continue;
    std::printf("%s: load+unload 3000 / 1000 = %.2f (required <= 3.5)\n",
                mode < 0 ? "bare Bullet" : mode == kAddedKinematic ? "added kinematic" : "switched at once",
                large->second / small->second);
  }
  benchmark::Shutdown();
  return 0;
}

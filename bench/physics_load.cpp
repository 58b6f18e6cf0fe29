// Loading and unloading a scene's bodies: N objects with a box collider and a body (N =
// 300, 1000, 3000) created, built by the first step, destroyed and torn down by the next.
// Either the bodies are made kinematic as they are added (a scene builder) or they are
// built dynamic and then switched all at once (a scene that freezes its content). Prints
// the cost of 3000 against 1000 (required: at most 3.5 times), from separate runs and from
// rounds of both sizes taken in turn (what the machine's changing load cannot tilt), for
// the engine and for a bare Bullet world with the same boxes. A last case tears down a
// scene of dynamic boxes resting packed on a floor, every one in broadphase pairs with its
// neighbours (what a scene of settled cubes leaves behind).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <time.h>

#include <algorithm>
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

enum Mode { kBare = -1, kAddedKinematic = 0, kSwitchedAtOnce = 1 };

struct RoundTimes {
  double createMs = 0, loadMs = 0, unloadMs = 0;
  int pairs = 0;
};

// One load and unload of n boxes: created, built by the next step (and switched to kinematic
// by another), destroyed and torn down by the step after.
RoundTimes Round(HeadlessDriver& driver, int n, Mode mode) {
  static std::vector<GameObject*> objects;
  static std::vector<Rigidbody*> bodies;
  objects.clear();
  bodies.clear();
  RoundTimes t;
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
  driver.Step(1);
  if (mode == kSwitchedAtOnce) {
    for (Rigidbody* rb : bodies) rb->SetIsKinematic(true);
    driver.Step(1);
  }
  const double t1 = ThreadCpuMs();
  t.pairs = PhysicsWorld::Of(driver.engine()).broadphasePairCount();
  for (GameObject* go : objects) Destroy(go);
  driver.Step(1);
  const double t2 = ThreadCpuMs();
  t.createMs = tc - t0;
  t.loadMs = t1 - t0;
  t.unloadMs = t2 - t1;
  return t;
}

void BM_LoadUnload(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  const int n = static_cast<int>(state.range(0));
  const auto mode = static_cast<Mode>(state.range(1));
  HeadlessDriver driver;
  Time::SetFixedDeltaTime(HeadlessDriver::kFrame);
  driver.Step(1);
  double loadMs = 0, unloadMs = 0, createMs = 0;
  int builtPairs = 0;
  for (auto _ : state) {
    const RoundTimes t = Round(driver, n, mode);
    loadMs += t.loadMs;
    unloadMs += t.unloadMs;
    createMs += t.createMs;
    builtPairs = t.pairs;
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
class BareWorld {
 public:
  BareWorld() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setForceUpdateAllAabbs(false);
  }
  RoundTimes Round(int n) {
    RoundTimes t;
    const double t0 = ThreadCpuMs();
    for (int i = 0; i < n; ++i) {
      auto shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
      auto body = std::make_unique<btRigidBody>(0.f, nullptr, shape.get());
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->forceActivationState(DISABLE_DEACTIVATION);
      body->setWorldTransform(btTransform(
          btQuaternion::getIdentity(),
          btVector3(static_cast<float>(i % 60) * 1.5f, 0.f, static_cast<float>(i / 60) * 1.5f)));
      world_.addRigidBody(body.get(), 4, 2 | 8 | 16);
      shapes_.push_back(std::move(shape));
      bodies_.push_back(std::move(body));
    }
    world_.stepSimulation(HeadlessDriver::kFrame, 0, HeadlessDriver::kFrame);
    const double t1 = ThreadCpuMs();
    for (auto& b : bodies_) world_.removeRigidBody(b.get());
    bodies_.clear();
    shapes_.clear();
    world_.stepSimulation(HeadlessDriver::kFrame, 0, HeadlessDriver::kFrame);
    const double t2 = ThreadCpuMs();
    t.loadMs = t1 - t0;
    t.unloadMs = t2 - t1;
    return t;
  }

 private:
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::vector<std::unique_ptr<btBoxShape>> shapes_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

void BM_BareLoadUnload(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BareWorld world;
  double loadMs = 0, unloadMs = 0;
  for (auto _ : state) {
    const RoundTimes t = world.Round(n);
    loadMs += t.loadMs;
    unloadMs += t.unloadMs;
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

// The ratio itself: 1000 and 3000 boxes loaded and unloaded in turn in one engine, each
// couple of rounds giving one ratio, so that the machine's changing load weighs on both
// sizes alike; the median ratio is reported (switched -1: the bare Bullet world).
void BM_LoadRatio(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  const int mode = static_cast<int>(state.range(0));
  HeadlessDriver driver;
  Time::SetFixedDeltaTime(HeadlessDriver::kFrame);
  driver.Step(1);
  BareWorld bare;
  auto round = [&](int n) { return mode == kBare ? bare.Round(n) : Round(driver, n, static_cast<Mode>(mode)); };
  std::vector<double> ratios;
  for (auto _ : state) {
    const RoundTimes small = round(1000);
    const RoundTimes large = round(3000);
    const double smallMs = small.loadMs + small.unloadMs;
    if (smallMs > 0) ratios.push_back((large.loadMs + large.unloadMs) / smallMs);
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
  Log::SetEchoToStderr(true);
}
BENCHMARK(BM_LoadRatio)
    ->ArgName("switched")
    ->Arg(kBare)
    ->Arg(kAddedKinematic)
    ->Arg(kSwitchedAtOnce)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// N dynamic boxes packed side by side on a static floor, settled by a few steps (so that
// each box is in pairs with the floor and its neighbours), then the whole scene destroyed
// in a frame that runs no fixed step (so that the settled scene is not simulated once more),
// and the next step, which drops the pairs: only the teardown is timed.
RoundTimes RestingRound(HeadlessDriver& driver, int n) {
  static std::vector<GameObject*> objects;
  objects.clear();
  RoundTimes t;
  const int side = 60;
  GameObject* floor = GameObject::Create("Floor");
  floor->transform().SetPosition({side * 0.5f, -0.5f, (n / side) * 0.5f});
  floor->transform().SetLocalScale({side + 2.f, 1.f, static_cast<float>(n / side + 2)});
  floor->AddComponent<BoxCollider>();
  objects.push_back(floor);
  for (int i = 0; i < n; ++i) {
    GameObject* go = GameObject::Create("Box");
    go->transform().SetPosition({static_cast<float>(i % side), 0.5f, static_cast<float>(i / side)});
    go->AddComponent<BoxCollider>();
    go->AddComponent<Rigidbody>();
    objects.push_back(go);
  }
  driver.Step(4);
  t.pairs = PhysicsWorld::Of(driver.engine()).broadphasePairCount();
  const double t1 = ThreadCpuMs();
  for (GameObject* go : objects) Destroy(go);
  driver.Step(1, 0.f);
  driver.Step(1);
  t.unloadMs = ThreadCpuMs() - t1;
  return t;
}

void BM_RestingUnload(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  const int n = static_cast<int>(state.range(0));
  HeadlessDriver driver;
  Time::SetFixedDeltaTime(HeadlessDriver::kFrame);
  driver.Step(1);
  double unloadMs = 0;
  int builtPairs = 0;
  for (auto _ : state) {
    const RoundTimes t = RestingRound(driver, n);
    unloadMs += t.unloadMs;
    builtPairs = t.pairs;
  }
  state.counters["unload_ms"] = unloadMs / static_cast<double>(state.iterations());
  state.counters["pairs"] = builtPairs;
  Log::SetEchoToStderr(true);
}
BENCHMARK(BM_RestingUnload)
    ->ArgName("N")
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Their teardowns side by side, as above: one ratio per couple of rounds, the median kept.
void BM_RestingUnloadRatio(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  HeadlessDriver driver;
  Time::SetFixedDeltaTime(HeadlessDriver::kFrame);
  driver.Step(1);
  std::vector<double> ratios;
  for (auto _ : state) {
    const RoundTimes small = RestingRound(driver, 1000);
    const RoundTimes large = RestingRound(driver, 3000);
    if (small.unloadMs > 0) ratios.push_back(large.unloadMs / small.unloadMs);
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["resting_ratio"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
  Log::SetEchoToStderr(true);
}
BENCHMARK(BM_RestingUnloadRatio)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The console report plus the median total per (N, mode) (mode -1: bare) and the median
// side-by-side ratio per mode, for the summary.
class LoadReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.aggregate_name != "median") continue;
      auto total = r.counters.find("total_ms");
      int n = 0, mode = 0;
      if (auto resting = r.counters.find("resting_ratio"); resting != r.counters.end()) {
        restingRatio = resting->second.value;
        continue;
      }
      if (r.run_name.function_name == "BM_RestingUnload") {
        if (auto unload = r.counters.find("unload_ms");
            unload != r.counters.end() && std::sscanf(r.run_name.args.c_str(), "N:%d", &n) == 1) {
          restingUnload[n] = unload->second.value;
        }
        continue;
      }
      auto ratio = r.counters.find("ratio");
      if (ratio != r.counters.end()) {
        if (std::sscanf(r.run_name.args.c_str(), "switched:%d", &mode) == 1) ratios[mode] = ratio->second.value;
        continue;
      }
      if (std::sscanf(r.run_name.args.c_str(), "N:%d/switched:%d", &n, &mode) != 2) {
        if (std::sscanf(r.run_name.args.c_str(), "N:%d", &n) != 1) continue;
        mode = -1;
      }
      if (total != r.counters.end()) totals[{mode, n}] = total->second.value;
    }
  }
  std::map<std::pair<int, int>, double> totals;
  std::map<int, double> ratios;  // side by side, per mode
  std::map<int, double> restingUnload;  // resting boxes' teardown per N
  double restingRatio = -1;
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
    std::printf("%s: load+unload 3000 / 1000 = %.2f (separate runs)\n",
                mode < 0 ? "bare Bullet" : mode == kAddedKinematic ? "added kinematic" : "switched at once",
                large->second / small->second);
  }
  for (const auto& [mode, ratio] : reporter.ratios) {
    std::printf("%s: load+unload 3000 / 1000 = %.2f (side by side, median%s)\n",
                mode == kBare ? "bare Bullet" : mode == kAddedKinematic ? "added kinematic" : "switched at once",
                ratio, mode == kBare ? "" : "; required <= 3.5");
  }
  if (reporter.restingUnload.count(1000) && reporter.restingUnload.count(3000) && reporter.restingUnload[1000] > 0) {
    std::printf("resting boxes: unload 3000 / 1000 = %.2f (separate runs)\n",
                reporter.restingUnload[3000] / reporter.restingUnload[1000]);
  }
  if (reporter.restingRatio >= 0) {
    std::printf("resting boxes: unload 3000 / 1000 = %.2f (side by side, median; required <= 3.5)\n",
                reporter.restingRatio);
  }
  benchmark::Shutdown();
  return 0;
}

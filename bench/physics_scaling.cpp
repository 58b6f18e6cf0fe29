// How the physics frame grows with the content: N moving kinematic bodies packed so that
// neighbours overlap (N = 100, 300, 1000, 3000), five guns firing 250 shots a second in all
// from a pool of continuous trigger bullets, and a final section of 23 rows of 5 boxes that
// the bullets hit. Reports CPU time and heap allocations per frame (required: 0 in steady
// frames) and prints the ratio between neighbouring N against the ratio of N plus 10 %
// (required: no worse, i.e. growth no worse than linear).
#include <benchmark/benchmark.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Physics/SphereCollider.h"
#include "bench/support/BenchSupport.h"

namespace {

using namespace engine;

constexpr float kStep = 0.02f;  // one fixed step per frame
constexpr int kGuns = 5;
constexpr int kShotsPerGunPerStep = 1;  // 50 shots a second each, 250 in all
constexpr float kBulletSpeed = 43.f;
constexpr float kRange = 85.f;
constexpr int kRows = 23;
constexpr int kBoxesPerRow = 5;
constexpr int kWarmUpFrames = 250;  // the pool has grown to what the guns keep in flight
constexpr int kFrames = 400;
constexpr int kRuns = 5;

class BulletPool;

// Flies straight on and goes back to its pool when it hits a box or reaches its range.
class Bullet : public Behaviour {
 public:
  BulletPool* pool = nullptr;
  float travelled = 0.f;
  void FixedUpdate() override;
  void OnTriggerEnter(Collider& other) override;
};

// Inactive copies of one bullet, taken and returned; it grows only when empty.
class BulletPool {
 public:
  explicit BulletPool(GameObject* bulletTemplate) : template_(bulletTemplate) {}
  void Fire(Vector3 at) {
    GameObject* go = nullptr;
    if (free_.empty()) {
      go = Instantiate(template_);
      ++created_;
    } else {
      go = free_.back();
      free_.pop_back();
    }
    go->transform().SetPosition(at);
    auto* b = go->GetComponent<Bullet>();
    b->pool = this;
    b->travelled = 0.f;
    go->SetActive(true);
    ++fired_;
  }
  void Return(GameObject& go) {
    go.SetActive(false);
    free_.push_back(&go);
  }
  int created() const { return created_; }
  long long fired() const { return fired_; }

 private:
  GameObject* template_;
  std::vector<GameObject*> free_;
  int created_ = 0;
  long long fired_ = 0;
};

void Bullet::FixedUpdate() {
  const float d = kBulletSpeed * Time::deltaTime();
  travelled += d;
  if (travelled > kRange) {
    pool->Return(gameObject());
    return;
  }
  transform().SetPosition(transform().position() + Vector3{0, 0, d});
}

void Bullet::OnTriggerEnter(Collider&) {
  if (gameObject().activeSelf()) pool->Return(gameObject());
}

class Gun : public Behaviour {
 public:
  BulletPool* pool = nullptr;
  void FixedUpdate() override {
    for (int i = 0; i < kShotsPerGunPerStep; ++i) pool->Fire(transform().position());
  }
};

class FinalBox : public Behaviour {
 public:
  int hits = 0;
  void OnTriggerEnter(Collider&) override { ++hits; }
};

// Bobs up and down: a runner, an obstacle, a man.
class Mover : public Behaviour {
 public:
  float phase = 0.f;
  Vector3 base;
  void Start() override { base = transform().position(); }
  void FixedUpdate() override {
    transform().SetPosition(base + Vector3{0, 0.2f * std::sin(Time::fixedTime() * 3.f + phase), 0});
  }
};

double ThreadCpuMicros() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

void BM_PhysicsScaling(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  const int n = static_cast<int>(state.range(0));
  HeadlessDriver driver;
  Time::SetFixedDeltaTime(kStep);

  for (int i = 0; i < n; ++i) {
    GameObject* go = GameObject::Create("Mover");
    // Rows of 50, 0.9 apart: every body overlaps its neighbours.
    go->transform().SetPosition({20.f + static_cast<float>(i % 50) * 0.9f, 0.5f, static_cast<float>(i / 50) * 0.9f});
    go->AddComponent<BoxCollider>();
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    go->AddComponent<Mover>()->phase = static_cast<float>(i) * 0.37f;
  }
  std::vector<FinalBox*> boxes;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kBoxesPerRow; ++col) {
      GameObject* go = GameObject::Create("FinalBox");
      go->transform().SetPosition({static_cast<float>(col - 2) * 2.f, 0.75f, 40.f + static_cast<float>(row) * 3.f});
      go->AddComponent<BoxCollider>(Vector3{1.5f, 1.5f, 1.5f});
      boxes.push_back(go->AddComponent<FinalBox>());
    }
  }
  GameObject* bulletTemplate = GameObject::CreateTemplate("Bullet");
  auto* sphere = bulletTemplate->AddComponent<SphereCollider>(0.15f);
  sphere->SetIsTrigger(true);
  sphere->SetContinuous(true);
  bulletTemplate->AddComponent<Rigidbody>()->SetIsKinematic(true);
  bulletTemplate->AddComponent<Bullet>();
  BulletPool pool(bulletTemplate);
  for (int g = 0; g < kGuns; ++g) {
    GameObject* gun = GameObject::Create("Gun");
    gun->transform().SetPosition({static_cast<float>(g - 2) * 2.f, 0.75f, 0.f});
    gun->AddComponent<Gun>()->pool = &pool;
  }
  driver.Step(kWarmUpFrames, kStep);
  const int grownTo = pool.created();
  PhysicsWorld& world = PhysicsWorld::Of(driver.engine());

  bench::FrameAllocations allocs;
  double cpuUs = 0;
  const long long firedBefore = pool.fired();
  for (auto _ : state) {
    allocs.Begin();
    const double t0 = ThreadCpuMicros();
    driver.Step(1, kStep);
    cpuUs += ThreadCpuMicros() - t0;
    allocs.End();
  }
  const double frames = static_cast<double>(state.iterations());
  allocs.Report(state);
  int hits = 0;
  for (FinalBox* b : boxes) hits += b->hits;
  state.counters["cpu_us_per_frame"] = cpuUs / frames;
  state.counters["shots_per_s"] = static_cast<double>(pool.fired() - firedBefore) / (frames * kStep);
  state.counters["pool_size"] = pool.created();
  state.counters["pool_grew_in_run"] = pool.created() - grownTo;
  state.counters["box_hits"] = hits;
  state.counters["broadphase_pairs"] = world.broadphasePairCount();
  Log::SetEchoToStderr(true);
}
BENCHMARK(BM_PhysicsScaling)
    ->ArgName("N")
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kFrames)
    ->Repetitions(kRuns)
    ->ReportAggregatesOnly(true);

// The console report plus the median CPU time per frame of each N, for the summary.
class ScalingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.aggregate_name != "median") continue;
      auto us = r.counters.find("cpu_us_per_frame");
      auto al = r.counters.find("allocs_per_frame");
      const int n = std::atoi(r.run_name.args.substr(r.run_name.args.find(':') + 1).c_str());
      if (us != r.counters.end()) perFrame[n] = us->second.value;
      if (al != r.counters.end()) allocations[n] = al->second.value;
    }
  }
  std::map<int, double> perFrame;
  std::map<int, double> allocations;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ScalingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("%6s %12s %14s %10s %10s\n", "N", "us/frame", "allocs/frame", "ratio", "allowed");
  const int* prevN = nullptr;
  double prevUs = 0;
  bool ok = true;
  for (const auto& [n, us] : reporter.perFrame) {
    if (prevN) {
      const double ratio = us / prevUs;
      const double allowed = static_cast<double>(n) / static_cast<double>(*prevN) * 1.1;
      ok = ok && ratio <= allowed;
      std::printf("%6d %12.1f %14.2f %10.3f %10.3f\n", n, us, reporter.allocations[n], ratio, allowed);
    } else {
      std::printf("%6d %12.1f %14.2f %10s %10s\n", n, us, reporter.allocations[n], "-", "-");
    }
    prevN = &n;
    prevUs = us;
  }
  std::printf("growth no worse than linear: %s\n", ok ? "yes" : "NO");
  benchmark::Shutdown();
  return 0;
}

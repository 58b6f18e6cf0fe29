// One engine frame with 10,000 behaviours (empty Update), 1,000 running tweens and 1,000
// routines waiting on time (optionally a canvas under the pointer); reports heap
// allocations per steady-state frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Tween.h"
#include "Engine/UI/UI.h"

namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
// Every replacement above takes its memory from malloc, so free releases it; GCC's
// pairing check cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

class Idle : public engine::Behaviour {
 public:
  void Update() override {}
};

class Waiter : public engine::Behaviour {
 public:
  float period = 0.5f;
  void Start() override { StartCoroutine(Loop()); }
  engine::Routine Loop() {
    for (;;) co_await engine::Wait(period);
  }
};

// state.range(0) = 1 adds a screen canvas of 20 buttons under the pointer, so the event
// system casts the pointer every frame.
void BM_EngineFrame(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  engine::HeadlessDriver driver;
  if (state.range(0) != 0) {
    engine::Canvas* canvas = engine::UI::CreateCanvas("Canvas");
    for (int i = 0; i < 20; ++i) {
      engine::UI::CreateButton(canvas->transform(), "Button" + std::to_string(i), "B");
    }
    driver.PointerMove({0.5f, 0.5f});
  }
  for (int i = 0; i < 10000; ++i) {
    engine::GameObject::Create("idle")->AddComponent<Idle>();
  }
  for (int i = 0; i < 1000; ++i) {
    auto* go = engine::GameObject::Create("waiter");
    go->AddComponent<Waiter>()->period = 0.1f + 0.001f * static_cast<float>(i % 400);
    // Long enough to stay running for the whole benchmark; looping so it never ends.
    engine::Tweens::Move(go->transform(), {10, 0, 0}, 5.f).SetLoops(-1, engine::LoopType::Yoyo);
  }
  driver.Step(120);  // warm-up: every list has reached its steady capacity

  long long allocations = 0;
  long long frames = 0;
  for (auto _ : state) {
    const long long before = gAllocations.load(std::memory_order_relaxed);
    driver.engine().Step(engine::HeadlessDriver::kFrame);
    allocations += gAllocations.load(std::memory_order_relaxed) - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0);
  state.counters["tweens"] = engine::Tweens::Count();
  state.counters["routines"] = driver.engine().routines().runningCount();
  engine::Log::SetEchoToStderr(true);
}
BENCHMARK(BM_EngineFrame)->ArgName("ui")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

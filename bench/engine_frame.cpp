// One engine frame with 10,000 behaviours (empty Update), 1,000 running tweens and 1,000
// routines waiting on time (optionally a canvas under the pointer); reports heap
// allocations per steady-state frame.
#include <benchmark/benchmark.h>

#include <string>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Tween.h"
#include "Engine/UI/UI.h"
#include "bench/support/BenchSupport.h"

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

  bench::FrameAllocations allocs;
  for (auto _ : state) {
    allocs.Begin();
    driver.engine().Step(engine::HeadlessDriver::kFrame);
    allocs.End();
  }
  allocs.Report(state);
  state.counters["tweens"] = engine::Tweens::Count();
  state.counters["routines"] = driver.engine().routines().runningCount();
  engine::Log::SetEchoToStderr(true);
}
BENCHMARK(BM_EngineFrame)->ArgName("ui")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// A merge-section frame of level 1 with a full field: 60 cubes settling in the walled field,
// then a bomb shot into them that goes off two seconds later. Reports the median and worst
// frame over the bomb's flight and blast, and the heap allocations per steady frame once the
// field has settled again (goal: 0, and a worst frame under 1 ms on one core).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Content/Scenes/GameScenes.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Transform.h"
#include "Engine/Storage/SettingsStore.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Sections/GeneralControl.h"
#include "bench/support/BenchSupport.h"

namespace {

constexpr int kFieldCubes = 60;
constexpr int kMeasuredFrames = 180;  // the bomb's 2 s countdown and the throw after it
constexpr int kSteadyFrames = 60;

void FillField(GeneralControl& control) {
  for (int i = 0; i < kFieldCubes; ++i) {
    // Rows of six across the field, two layers; levels differ from every neighbour, so the
    // field settles instead of merging away.
    const int level = 10 + (i * 7) % 37;
    Cube* templ = control.cubePrefabList[level - 1].get();
    engine::GameObject* copy = engine::Instantiate(&templ->gameObject(), &control.mergeUpgradeParentObj->transform());
    const float x = -3.75f + 1.5f * static_cast<float>(i % 6);
    const float z = 1.f + 1.5f * static_cast<float>((i / 6) % 5);
    const float y = 0.5f + 1.2f * static_cast<float>(i / 30);
    copy->transform().SetPosition({x, y, z});
    control.cubeListInMergeField.emplace_back(copy->GetComponent<Cube>());
  }
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_MergeSectionFrame(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  std::vector<double> frameMs;
  bench::FrameAllocations steady, blast;
  for (auto _ : state) {
    engine::HeadlessDriver driver;
    RegisterGameScenes();
    driver.engine().settings().SetInt("LEVELID", 1);
    driver.engine().settings().SetInt("bombCubeCount", 1);
    driver.LoadScene(1);
    driver.Step(5);
    GeneralControl* control = GeneralControl::Instance();
    if (control == nullptr) {
      state.SkipWithError("no section controller");
      return;
    }
    FillField(*control);
    driver.RunSeconds(2.f);  // settled

    control->GetBombCube();
    control->ShootCube();
    frameMs.clear();
    blast = bench::FrameAllocations();
    for (int i = 0; i < kMeasuredFrames; ++i) {
      const auto start = std::chrono::steady_clock::now();
      blast.Begin();
      driver.Step();
      blast.End();
      frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    driver.RunSeconds(3.f);  // the thrown cubes come to rest
    steady = bench::FrameAllocations();
    for (int i = 0; i < kSteadyFrames; ++i) {
      steady.Begin();
      driver.Step();
      steady.End();
    }
  }
  state.counters["median_ms"] = Percentile(frameMs, 0.5);
  state.counters["worst_ms"] = *std::max_element(frameMs.begin(), frameMs.end());
  state.counters["cubes"] = kFieldCubes;
  const bool counted = bench::AllocationCountingAvailable();
  state.counters["allocs_per_steady_frame"] = counted ? steady.perFrame() : -1.0;
  state.counters["allocs_worst_steady_frame"] = counted ? static_cast<double>(steady.worst()) : -1.0;
  // The blast frames may allocate (a bomb's throw and the explosion's effect copies); shown so
  // that a counter which silently counts nothing stands out.
  state.counters["allocs_per_blast_frame"] = counted ? blast.perFrame() : -1.0;
}
BENCHMARK(BM_MergeSectionFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

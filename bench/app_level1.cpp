// A headless run of level 1 as the cuberun binary runs it: median frame time over 600
// frames, heap allocations per frame and the process' peak resident memory (goal: at most
// 64 MB); and the load of the level scene from the start of the engine to its first frame,
// and its reload (unload and load in one frame), against the 100 ms boot-to-play budget.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "App/cuberun/GameSession.h"
#include "App/cuberun/Options.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "bench/support/BenchSupport.h"

namespace {

constexpr int kFrames = 600;

// The peak covers the whole process since it started, so it includes whatever ran before this call
// and never goes down.
double PeakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

void BM_HeadlessLevel1(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  // Created outside the loop, so all iterations use the same data folder.
  const bench::FreshFolder folder;
  if (folder.path().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::vector<double> frameMs;
  // Room for a whole run is reserved up front, so push_back need not reallocate between measured
  // frames.
  frameMs.reserve(kFrames);
  bench::FrameAllocations allocs;
  for (auto _ : state) {
    cuberun::Options options;
    options.headless = true;
    options.level = 1;
    options.frames = kFrames;
    options.dataDir = folder.path();
    cuberun::GameSession session(options, /*wallClock=*/false);
    if (!session.Start()) {
      // SkipWithError only marks the benchmark as failed; the loop has to be left by hand.
      state.SkipWithError(session.error().c_str());
      break;
    }
    // The median therefore describes the last run alone, while allocs goes on collecting over all
    // iterations.
    frameMs.clear();
    while (!session.Finished()) {
      const auto start = std::chrono::steady_clock::now();
      // Only Step lies between Begin and End, which keeps the benchmark's own bookkeeping out of
      // the allocation figures.
      allocs.Begin();
      session.Step(cuberun::Options::kHeadlessDt);
      allocs.End();
      (void)engine::AudioSystem::TakePlayRequests();
      frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    session.Quit();
  }
  if (!frameMs.empty()) {
    // Puts the middle value in place without a full sort: with 600 frames that is index 300, the
    // upper of the two middle ones. The list is empty if the first session failed to start.
    std::nth_element(frameMs.begin(), frameMs.begin() + static_cast<std::ptrdiff_t>(frameMs.size() / 2), frameMs.end());
    state.counters["median_frame_ms"] = frameMs[frameMs.size() / 2];
  }
  allocs.Report(state);
  state.counters["peak_rss_MB"] = PeakResidentMb();
  state.counters["frames"] = static_cast<double>(kFrames);
}

BENCHMARK(BM_HeadlessLevel1)->Iterations(3)->Unit(benchmark::kMillisecond);

// The clock's starting point is arbitrary, so only the difference of two calls means anything.
double WallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_Level1Load(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  const bench::FreshFolder folder;
  if (folder.path().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  double loadMs = 0, reloadMs = 0;
  std::size_t colliders = 0, bodies = 0;
  for (auto _ : state) {
    cuberun::Options options;
    options.headless = true;
    options.level = 1;
    options.frames = 10;
    options.dataDir = folder.path();
    // Taken before the session is built, so load_ms covers construction, Start and the first
    // frame.
    const double t0 = WallMs();
    cuberun::GameSession session(options, /*wallClock=*/false);
    if (!session.Start()) {
      state.SkipWithError(session.error().c_str());
      break;
    }
    session.Step(cuberun::Options::kHeadlessDt);
    const double t1 = WallMs();
    // Counted before LoadScene replaces the scene. The counts are overwritten, not summed, so the
    // last iteration's are reported.
    colliders = session.engine().FindObjectsOfType<engine::Collider>().size();
    bodies = session.engine().FindObjectsOfType<engine::Rigidbody>().size();
    engine::SceneManager::LoadScene(1);
    // LoadScene is followed by one step, and t2 is taken after it, so reload_ms includes that
    // frame.
    session.Step(cuberun::Options::kHeadlessDt);
    const double t2 = WallMs();
    (void)engine::AudioSystem::TakePlayRequests();
    session.Quit();
    loadMs += t1 - t0;
    reloadMs += t2 - t1;
  }
  // The times are sums over the iterations and are reported as means.
  const double runs = static_cast<double>(state.iterations());
  state.counters["load_ms"] = loadMs / runs;
  state.counters["reload_ms"] = reloadMs / runs;
  state.counters["colliders"] = static_cast<double>(colliders);
  state.counters["bodies"] = static_cast<double>(bodies);
}

BENCHMARK(BM_Level1Load)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

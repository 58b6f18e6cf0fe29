// The game played by the autoplay bot headless, as `cuberun --headless --autoplay` runs it:
//  - one whole level (level 1 from a fresh folder, its first frame to the next level's):
//    game time / wall time (goal: at least 500x on one core) and heap allocations per frame,
//    over all its frames and over the steady frames of the started run;
//  - boot to the first frame of level 1 in ms (goal: under 100 ms);
//  - a soak of the 55 level scenes and 200 endless levels: resident memory at endless levels
//    20 and 200 and its largest rise in between (goal: within 10 %), and the whole run's speed;
//    it also counts, over every level, what the acceptance test asks of its shorter run (all
//    0 in a good run): levels without exactly one reward, error lines, levels outside 20 to
//    120 s of game time, and levels whose highest cube fell.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "App/cuberun/GameSession.h"
#include "App/cuberun/Options.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Log/Log.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Flow/LevelManager.h"
#include "Scripts/Runner/RunObject.h"
#include "Scripts/Sections/GeneralControl.h"
#include "bench/support/BenchSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

cuberun::Options BotOptions(const std::filesystem::path& folder, int levels) {
  cuberun::Options o;
  o.headless = true;
  o.autoplay = true;
  o.levels = levels;
  o.dataDir = folder;
  o.clockStart = 1772355600;  // 2026-03-01, so every run sees the same dates
  return o;
}

// One frame as the headless runner steps it.
void Step(cuberun::GameSession& session) {
  session.Step(cuberun::Options::kHeadlessDt);
  (void)engine::AudioSystem::TakePlayRequests();
}

bool InStartedRun() {
  const GeneralControl* control = GeneralControl::Instance();
  const RunObject* run = RunObject::Instance();
  return control && control->startRun && run && !run->runEnded();
}

double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_AutoplayWholeLevel(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  double ratio = 0, levelSeconds = 0, frames = 0;
  bench::FrameAllocations all, steady;
  for (auto _ : state) {
    bench::FreshFolder folder;
    cuberun::GameSession session(BotOptions(folder.path(), 1), /*wallClock=*/false);
    if (folder.path().empty() || !session.Start()) {
      state.SkipWithError("the session did not start");
      return;
    }
    while (GameManager::Instance() == nullptr && !session.Finished()) Step(session);
    const auto start = Clock::now();
    const std::int64_t firstFrame = session.frame();
    while (!session.Finished()) {
      const bool running = InStartedRun();
      all.Begin();
      if (running) steady.Begin();
      Step(session);
      all.End();
      if (running) steady.End();
    }
    const double wall = Seconds(start);
    const auto& results = session.autoplay()->results();
    if (results.empty()) {
      state.SkipWithError("the bot did not win level 1");
      return;
    }
    levelSeconds = results.front().seconds;
    ratio = levelSeconds / wall;
    frames = static_cast<double>(session.frame() - firstFrame);
    session.Quit();
  }
  state.counters["game_over_wall"] = ratio;
  state.counters["level_game_s"] = levelSeconds;
  state.counters["frames"] = frames;
  all.Report(state);
  state.counters["run_allocs_per_frame"] = bench::AllocationCountingAvailable() ? steady.perFrame() : -1.0;
  state.counters["run_allocs_worst_frame"] =
      bench::AllocationCountingAvailable() ? static_cast<double>(steady.worst()) : -1.0;
}
BENCHMARK(BM_AutoplayWholeLevel)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_BootToLevel1(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  double totalMs = 0;
  for (auto _ : state) {
    bench::FreshFolder folder;
    const auto start = Clock::now();
    cuberun::GameSession session(BotOptions(folder.path(), 1), /*wallClock=*/false);
    if (folder.path().empty() || !session.Start()) {
      state.SkipWithError("the session did not start");
      return;
    }
    // The level scene's first frame has run once its GameManager has started.
    while (GameManager::Instance() == nullptr && !session.Finished()) Step(session);
    Step(session);
    totalMs += Seconds(start) * 1000.0;
    session.Quit();
  }
  state.counters["boot_to_level1_ms"] = totalMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BootToLevel1)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_AutoplayEndlessSoak(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  constexpr int kEndless = 200, kFrom = 20;
  constexpr int kScenes = LevelManager::kLastLevelScene;
  double at20 = 0, at200 = 0, worstRise = 0, levelsPerSecond = 0, ratio = 0;
  int notOneReward = 0, errorLines = 0, outsideTime = 0, highestFalls = 0;
  for (auto _ : state) {
    // Holds one level's lines at a time.
    engine::LogCapture log;
    bench::FreshFolder folder;
    cuberun::GameSession session(BotOptions(folder.path(), kScenes + kEndless), /*wallClock=*/false);
    if (folder.path().empty() || !session.Start()) {
      state.SkipWithError("the session did not start");
      return;
    }
    const auto start = Clock::now();
    int sampled = 0;
    double peak = 0;
    while (!session.Finished()) {
      Step(session);
      const int done = session.autoplay()->levelsDone();
      if (done == sampled) continue;
      sampled = done;
      const auto& won = session.autoplay()->results().back();
      const int rewards = log.Count("GetFinalReward") + (won.bestReward ? 1 : 0);
      notOneReward += rewards != 1;
      for (const engine::LogLine& line : log.Lines()) errorLines += line.level == engine::LogLevel::Error;
      log.Clear();
      outsideTime += won.seconds < 20.0 || won.seconds > 120.0;
      const auto& all = session.autoplay()->results();
      highestFalls += all.size() > 1 && won.highestCubeLevel < all[all.size() - 2].highestCubeLevel;
      const int endless = done - kScenes;
      if (endless == kFrom) at20 = ResidentMb();
      if (endless > kFrom) peak = std::max(peak, ResidentMb());
      if (endless == kEndless) at200 = ResidentMb();
    }
    const double wall = Seconds(start);
    if (sampled < kScenes + kEndless || at20 <= 0) {
      state.SkipWithError("the bot stopped before the last endless level");
      return;
    }
    worstRise = (peak - at20) / at20 * 100.0;
    levelsPerSecond = sampled / wall;
    ratio = session.gameSeconds() / wall;
    session.Quit();
  }
  state.counters["rss_MB_endless20"] = at20;
  state.counters["rss_MB_endless200"] = at200;
  state.counters["rss_worst_rise_pct"] = worstRise;
  state.counters["levels_per_s"] = levelsPerSecond;
  state.counters["game_over_wall"] = ratio;
  state.counters["levels_not_one_reward"] = notOneReward;
  state.counters["error_lines"] = errorLines;
  state.counters["levels_outside_20_120_s"] = outsideTime;
  state.counters["highest_cube_falls"] = highestFalls;
}
BENCHMARK(BM_AutoplayEndlessSoak)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

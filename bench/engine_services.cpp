// Costs of the engine services on the frame path: a settings save on pause and an idle
// HTTP poll every frame, each with its heap allocations per call.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Engine/Log/Log.h"
#include "Engine/Crypto/Crypto.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Storage/SettingsStore.h"
#include "bench/support/BenchSupport.h"

namespace {

std::filesystem::path BenchDb() {
  return std::filesystem::temp_directory_path() /
         ("cuberun-bench-" + std::to_string(::getpid())) / "prefs.db";
}

// Save with `range(0)` changed keys out of 500 stored ones.
void BM_SettingsSave(benchmark::State& state) {
  engine::Log::SetEchoToStderr(false);
  const auto db = BenchDb();
  std::filesystem::remove_all(db.parent_path());
  {
    engine::SettingsStore store(db);
    for (int i = 0; i < 500; ++i) store.SetInt("key" + std::to_string(i), i);
    store.Save();
    int round = 0;
    bench::FrameAllocations allocs;
    for (auto _ : state) {
      ++round;
      allocs.Begin();
      for (int i = 0; i < state.range(0); ++i) store.SetInt("key" + std::to_string(i), round);
      benchmark::DoNotOptimize(store.Save());
      allocs.End();
    }
    allocs.Report(state);
  }
  std::filesystem::remove_all(db.parent_path());
}
BENCHMARK(BM_SettingsSave)->Arg(1)->Arg(20)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_HttpPollIdle(benchmark::State& state) {
  engine::HttpClient client;
  bench::FrameAllocations allocs;
  for (auto _ : state) {
    allocs.Begin();
    client.Poll();
    allocs.End();
  }
  allocs.Report(state);
}
BENCHMARK(BM_HttpPollIdle);

void BM_HmacSha256(benchmark::State& state) {
  const std::string key(32, 'k');
  const std::string data(static_cast<std::size_t>(state.range(0)), 'd');
  bench::FrameAllocations allocs;
  for (auto _ : state) {
    allocs.Begin();
    benchmark::DoNotOptimize(engine::Crypto::HmacSha256(key, data));
    allocs.End();
  }
  allocs.Report(state);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HmacSha256)->Arg(64)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();

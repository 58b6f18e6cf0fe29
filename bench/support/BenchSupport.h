#pragma once
// What every benchmark shares: a heap-allocation counter at the malloc level (Bullet,
// SQLite and libcurl call malloc directly, so an operator new counter would miss them)
// and the reporting of allocations per frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>

namespace bench {

// False in sanitizer builds, where the sanitizer owns malloc and nothing is counted.
bool AllocationCountingAvailable();
// malloc, calloc, realloc and the aligned variants made so far by the calling thread.
std::int64_t ThreadAllocations();

// Counts the calling thread's allocations over the frames of a measured loop:
//   bench::FrameAllocations allocs;
//   for (auto _ : state) { allocs.Begin(); Frame(); allocs.End(); }
//   allocs.Report(state);
class FrameAllocations {
 public:
  // `unsteadyFrames`: the first frames (a scene still settling, pools still growing) are
  // run but not counted.
  explicit FrameAllocations(int unsteadyFrames = 0) : skip_(unsteadyFrames) {}
  void Begin() { start_ = ThreadAllocations(); }
  void End() {
    if (skip_ > 0) {
      --skip_;
      return;
    }
    const std::int64_t n = ThreadAllocations() - start_;
    total_ += n;
    if (n > worst_) worst_ = n;
    ++frames_;
  }
  double perFrame() const { return frames_ ? static_cast<double>(total_) / static_cast<double>(frames_) : 0.0; }
  std::int64_t worst() const { return worst_; }
  // Sets "allocs_per_frame" and "allocs_worst_frame" (-1 when counting is unavailable).
  void Report(benchmark::State& state) const;

 private:
  int skip_ = 0;
  std::int64_t start_ = 0;
  std::int64_t total_ = 0;
  std::int64_t worst_ = 0;
  std::int64_t frames_ = 0;
};

// A fresh folder under the system's temporary folder (empty path when none could be made),
// removed with everything in it when this goes.
class FreshFolder {
 public:
  FreshFolder();
  ~FreshFolder();
  FreshFolder(const FreshFolder&) = delete;
  FreshFolder& operator=(const FreshFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace bench

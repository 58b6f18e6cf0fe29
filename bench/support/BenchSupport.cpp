#include "bench/support/BenchSupport.h"

#include <cstddef>
#include <cstdlib>
#include <string>
#include <system_error>

// Interposes glibc's allocation entry points in the benchmark executables (a definition in
// the executable wins over the C library's) and forwards to glibc's own implementations.
// The sanitizers interpose the same functions, so sanitizer builds leave them alone.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CUBERUN_BENCH_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CUBERUN_BENCH_COUNT_MALLOC 0
#endif
#endif
#ifndef CUBERUN_BENCH_COUNT_MALLOC
#define CUBERUN_BENCH_COUNT_MALLOC 1
#endif

namespace {
// Plain thread-local storage of the executable: static TLS, so counting never allocates.
constinit thread_local std::int64_t tAllocations = 0;
}  // namespace

#if CUBERUN_BENCH_COUNT_MALLOC
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) {
  ++tAllocations;
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
  ++tAllocations;
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  ++tAllocations;
  return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t size) {
  ++tAllocations;
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  ++tAllocations;
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
  ++tAllocations;
  void* p = __libc_memalign(alignment, size);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}  // extern "C"
#endif

namespace bench {

bool AllocationCountingAvailable() { return CUBERUN_BENCH_COUNT_MALLOC != 0; }

std::int64_t ThreadAllocations() { return tAllocations; }

void FrameAllocations::Report(benchmark::State& state) const {
  const bool on = AllocationCountingAvailable();
  state.counters["allocs_per_frame"] = on ? perFrame() : -1.0;
  state.counters["allocs_worst_frame"] = on ? static_cast<double>(worst_) : -1.0;
}

FreshFolder::FreshFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "cuberun-bench-XXXXXX").string();
  if (const char* made = ::mkdtemp(pattern.data())) path_ = made;
}

FreshFolder::~FreshFolder() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace bench

#include "Engine/Physics/BulletMemory.h"

#include "Engine/Core/SanitizedBuild.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace engine {
namespace {

constexpr bool kPool = !kSanitizedBuild;

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = 64;           // blocks up to 1 KiB are recycled
constexpr std::size_t kSlabBytes = 64 * 1024;  // carved into blocks of one class

// Every block starts with this header (16 bytes, so the block after it stays aligned):
// the size class, 0 for a large block that goes straight back to free().
struct alignas(16) Header {
  std::size_t sizeClass;
};

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::mutex mutex;
  std::array<FreeBlock*, kClasses + 1> free{};
  std::vector<void*> slabs;  // kept for the life of the process
  char* carve = nullptr;
  std::size_t carveLeft = 0;
  std::size_t allocations = 0;
  std::size_t fresh = 0;
};

Pool& ThePool() {
  static Pool* pool = new Pool();  // never destroyed: Bullet may free during exit
  return *pool;
}

void* Allocate(std::size_t size) {
  const std::size_t total = size + sizeof(Header);
  const std::size_t cls = (total + kGrain - 1) / kGrain;
  if (cls > kClasses) {
    {
      Pool& pool = ThePool();
      std::lock_guard<std::mutex> lock(pool.mutex);
      ++pool.allocations;
      ++pool.fresh;
    }
    auto* h = static_cast<Header*>(std::malloc(total));
    if (!h) return nullptr;
    h->sizeClass = 0;
    return h + 1;
  }
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  ++pool.allocations;
  Header* h = nullptr;
  if (FreeBlock* f = pool.free[cls]) {
    pool.free[cls] = f->next;
    h = reinterpret_cast<Header*>(f);
  } else {
    ++pool.fresh;
    const std::size_t bytes = cls * kGrain;
    if (pool.carveLeft < bytes) {
      void* slab = std::malloc(kSlabBytes);
      if (!slab) return nullptr;
      pool.slabs.push_back(slab);
      pool.carve = static_cast<char*>(slab);
      pool.carveLeft = kSlabBytes;
    }
    h = reinterpret_cast<Header*>(pool.carve);
    pool.carve += bytes;
    pool.carveLeft -= bytes;
  }
  h->sizeClass = cls;
  return h + 1;
}

void Free(void* p) {
  if (!p) return;
  Header* h = static_cast<Header*>(p) - 1;
  const std::size_t cls = h->sizeClass;
  if (cls == 0) {
    std::free(h);
    return;
  }
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  auto* f = reinterpret_cast<FreeBlock*>(h);
  f->next = pool.free[cls];
  pool.free[cls] = f;
}

// Before main: no Bullet block may come from malloc and go back to the pool.
const bool kInstalledAtStart = BulletMemory::Install();

}  // namespace

bool BulletMemory::Install() {
  if constexpr (!kPool) {
    return false;
  } else {
    static const bool installed = [] {
      ThePool();
      btAlignedAllocSetCustom(&Allocate, &Free);
      return true;
    }();
    (void)kInstalledAtStart;
    return installed;
  }
}

std::size_t BulletMemory::allocations() {
  if constexpr (!kPool) {
    return 0;
  } else {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.allocations;
  }
}

}  // namespace engine

namespace engine {

std::size_t BulletMemory::freshAllocations() {
  if constexpr (!kPool) {
    return 0;
  } else {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.fresh;
  }
}

}  // namespace engine

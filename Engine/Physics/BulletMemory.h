#pragma once
// Bullet's heap, recycled: blocks of Bullet's small sizes go back on per-size free lists
// when Bullet frees them and serve its next allocation of that size, so that objects
// leaving and entering the world (pooled bullets, bodies falling asleep, which moves them
// between broadphase trees) never reach malloc in a steady frame. Sanitizer builds keep
// Bullet on malloc, where the sanitizers can watch every block.
#include <cstddef>

namespace engine {

class BulletMemory {
 public:
  // Routes Bullet's allocations through the pool; idempotent. Runs at start-up already, so
  // that no Bullet block can predate it; returns whether the pool is in use.
  static bool Install();
  // Allocations Bullet has made through the pool so far (recycled or not, any size).
  static std::size_t allocations();
  // Those of them that were not served from a freed block (new memory taken).
  static std::size_t freshAllocations();
};

}  // namespace engine

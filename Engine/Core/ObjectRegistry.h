#pragma once
// Slot + generation ids for every scene object of the running engine, so that weak
// references can ask "does it still exist?" without touching the object's memory.
#include <cstdint>
#include <vector>

#include "Engine/Core/Object.h"

namespace engine {

class ObjectRegistry {
 public:
  ObjectRegistry();
  ~ObjectRegistry();
  ObjectRegistry(const ObjectRegistry&) = delete;
  ObjectRegistry& operator=(const ObjectRegistry&) = delete;

  // The registry of the running engine (nullptr when none runs).
  static ObjectRegistry* Current() { return current_; }

  void Register(Object& obj);
  // The id reads as null from now on; the slot is reused with a new generation.
  void Unregister(Object& obj);

  Object* Resolve(ObjectId id) const {
    if (id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.object : nullptr;
  }
  bool IsAlive(ObjectId id) const { return Resolve(id) != nullptr; }
  std::size_t liveCount() const { return slots_.size() - free_.size(); }

 private:
  struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
  };

  static inline ObjectRegistry* current_ = nullptr;
  ObjectRegistry* previous_ = nullptr;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

}  // namespace engine

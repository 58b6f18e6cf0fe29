#pragma once
// Slot + generation ids for every scene object of the running engine, so that weak
// references can ask "does it still exist?" without touching the object's memory.
#include <cstdint>

#include "Engine/Core/Object.h"
#include "Engine/Core/SlotMap.h"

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
    Object* const* o = slots_.Find({id.index, id.generation});
    return o ? *o : nullptr;
  }
  bool IsAlive(ObjectId id) const { return Resolve(id) != nullptr; }
  std::size_t liveCount() const { return slots_.liveCount(); }

 private:
  static inline ObjectRegistry* current_ = nullptr;
  ObjectRegistry* previous_ = nullptr;
  SlotMap<Object*> slots_;
};

}  // namespace engine

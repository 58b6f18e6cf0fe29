/*
 * Gives each object a slot and generation as its id, and empties the slot again when the object
 * leaves.
 */
#include "Engine/Core/ObjectRegistry.h"

namespace engine {

ObjectRegistry::ObjectRegistry() : previous_(current_), slots_(1024) { current_ = this; }

ObjectRegistry::~ObjectRegistry() {
  if (current_ == this) current_ = previous_;
}

void ObjectRegistry::Register(Object& obj) {
  const SlotKey key = slots_.Acquire();
  slots_[key.index] = &obj;
  obj.id_ = ObjectId{key.index, key.generation};
}

void ObjectRegistry::Unregister(Object& obj) {
  const ObjectId id = obj.id_;
  // A second call finds a stale generation and stops here, so it cannot clear a slot that another
  // object has since taken.
  if (Resolve(id) != &obj) return;
  slots_[id.index] = nullptr;
  slots_.Release(id.index);
}

}  // namespace engine

#include "Engine/Core/ObjectRegistry.h"

namespace engine {

ObjectRegistry::ObjectRegistry() : previous_(current_) {
  slots_.reserve(1024);
  // Slot 0 stays empty so that a zeroed id never resolves.
  slots_.push_back(Slot{nullptr, 0});
  current_ = this;
}

ObjectRegistry::~ObjectRegistry() {
  if (current_ == this) current_ = previous_;
}

void ObjectRegistry::Register(Object& obj) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back(Slot{});
  }
  slots_[index].object = &obj;
  obj.id_ = ObjectId{index, slots_[index].generation};
}

void ObjectRegistry::Unregister(Object& obj) {
  ObjectId id = obj.id_;
  if (Resolve(id) != &obj) return;
  Slot& s = slots_[id.index];
  s.object = nullptr;
  if (++s.generation == 0) s.generation = 1;
  free_.push_back(id.index);
}

}  // namespace engine

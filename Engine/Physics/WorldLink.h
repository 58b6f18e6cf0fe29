#pragma once
// A component's handle on its record in the physics world; copies of the component start
// unlinked, so a copy never shares (or frees) the original's record.
namespace engine {

class PhysicsWorld;

template <class Record>
struct WorldLink {
  Record* record = nullptr;
  PhysicsWorld* world = nullptr;  // the world it was last registered with

  WorldLink() = default;
  WorldLink(const WorldLink&) {}
  WorldLink& operator=(const WorldLink&) { return *this; }
};

}  // namespace engine

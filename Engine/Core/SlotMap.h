#pragma once
// Slot + generation storage, the one allocator behind the object registry, the routine
// scheduler and the tween pool. A released slot is reused with a new generation, so a key
// taken before the release never finds the new occupant; generation 0 is never live, so a
// zeroed key never resolves. Slots never move (a deque), so a reference to a value stays
// valid while others are added, and a steady state that reuses its slots allocates nothing.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace engine {

struct SlotKey {
  std::uint32_t index = UINT32_MAX;
  std::uint32_t generation = 0;
};

template <class T>
class SlotMap {
 public:
  explicit SlotMap(std::size_t expectedSlots = 0) {
    free_.reserve(expectedSlots);
    held_.reserve(expectedSlots);
  }
  SlotMap(const SlotMap&) = delete;
  SlotMap& operator=(const SlotMap&) = delete;

  // A live slot. A reused slot keeps the value its last occupant left: the caller resets
  // what it needs (so that buffers inside the value keep their capacity).
  SlotKey Acquire() {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.live = true;
    ++live_;
    return {index, s.generation};
  }

  // Keys of the slot read as stale from now on. While releases are held, the slot is not
  // reused before ResumeReuse.
  void Release(std::uint32_t index) {
    if (index >= slots_.size() || !slots_[index].live) return;
    Slot& s = slots_[index];
    s.live = false;
    if (++s.generation == 0) s.generation = 1;
    --live_;
    (holds_ > 0 ? held_ : free_).push_back(index);
  }

  T* Find(SlotKey key) {
    if (key.index >= slots_.size()) return nullptr;
    Slot& s = slots_[key.index];
    return s.live && s.generation == key.generation ? &s.value : nullptr;
  }
  const T* Find(SlotKey key) const { return const_cast<SlotMap*>(this)->Find(key); }

  // Any slot below slotCount(), live or not (passes over every slot).
  T& operator[](std::uint32_t index) { return slots_[index].value; }
  const T& operator[](std::uint32_t index) const { return slots_[index].value; }
  bool IsLive(std::uint32_t index) const { return index < slots_.size() && slots_[index].live; }
  SlotKey KeyOf(std::uint32_t index) const { return {index, slots_[index].generation}; }

  std::size_t slotCount() const { return slots_.size(); }
  std::size_t liveCount() const { return live_; }

  // A pass over the slots that may release some holds their reuse until it ends, so that
  // values acquired during the pass never land in a slot the pass has yet to visit (or
  // in the one it is working on).
  void HoldReuse() { ++holds_; }
  void ResumeReuse() {
    if (holds_ > 0 && --holds_ == 0) {
      free_.insert(free_.end(), held_.begin(), held_.end());
      held_.clear();
    }
  }

 private:
  struct Slot {
    T value{};
    std::uint32_t generation = 1;
    bool live = false;
  };

  std::deque<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> held_;
  std::size_t live_ = 0;
  int holds_ = 0;
};

}  // namespace engine

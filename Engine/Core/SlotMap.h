#pragma once
// Slot + generation storage, the one allocator behind the object registry, the routine
// scheduler and the tween pool. A released slot is reused with a new generation, so a key
// taken before the release never finds the new occupant; generation 0 is never live, so a
// zeroed key never resolves. Slots live in fixed chunks and never move, so a reference to
// a value stays valid while others are added, and a steady state that reuses its slots
// allocates nothing. Lookups are two loads (they run for every tween and wait each frame).
#include <cstddef>
#include <cstdint>
#include <memory>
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
      index = count_++;
      if ((index & (kChunk - 1)) == 0) chunks_.push_back(std::make_unique<Slot[]>(kChunk));
    }
    Slot& s = At(index);
    s.live = true;
    ++live_;
    return {index, s.generation};
  }

  // Keys of the slot read as stale from now on. While releases are held, the slot is not
  // reused before ResumeReuse.
  void Release(std::uint32_t index) {
    if (!IsLive(index)) return;
    Slot& s = At(index);
    s.live = false;
    if (++s.generation == 0) s.generation = 1;
    --live_;
    (holds_ > 0 ? held_ : free_).push_back(index);
  }

  T* Find(SlotKey key) {
    if (key.index >= count_) return nullptr;
    Slot& s = At(key.index);
    return s.live && s.generation == key.generation ? &s.value : nullptr;
  }
  const T* Find(SlotKey key) const { return const_cast<SlotMap*>(this)->Find(key); }

  // Any slot below slotCount(), live or not (passes over every slot).
  T& operator[](std::uint32_t index) { return At(index).value; }
  const T& operator[](std::uint32_t index) const { return At(index).value; }
  bool IsLive(std::uint32_t index) const { return index < count_ && At(index).live; }
  SlotKey KeyOf(std::uint32_t index) const { return {index, At(index).generation}; }

  std::size_t slotCount() const { return count_; }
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

  static constexpr std::uint32_t kChunkBits = 6;
  static constexpr std::uint32_t kChunk = 1u << kChunkBits;

  Slot& At(std::uint32_t index) { return chunks_[index >> kChunkBits][index & (kChunk - 1)]; }
  const Slot& At(std::uint32_t index) const {
    return chunks_[index >> kChunkBits][index & (kChunk - 1)];
  }

  std::vector<std::unique_ptr<Slot[]>> chunks_;
  std::uint32_t count_ = 0;  // slots handed out so far
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> held_;
  std::size_t live_ = 0;
  int holds_ = 0;
};

}  // namespace engine

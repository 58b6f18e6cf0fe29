#pragma once
// A first-in-first-out queue on one growing ring of slots: taking from the front and adding
// at the back reuse the slots, so a queue whose length stays bounded allocates nothing once
// it has grown (std::deque frees and allocates a block every few dozen turns).
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

template <class T>
class RingQueue {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator(const RingQueue* q, std::size_t i) : q_(q), i_(i) {}
    const T& operator*() const { return q_->at(i_); }
    const T* operator->() const { return &q_->at(i_); }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }

   private:
    const RingQueue* q_;
    std::size_t i_;
  };

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& front() { return at(0); }
  const T& front() const { return at(0); }
  T& back() { return at(size_ - 1); }
  const T& back() const { return at(size_ - 1); }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

  void pop_front() {
    slots_[head_] = T{};
    head_ = (head_ + 1) % slots_.size();
    --size_;
  }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == slots_.size()) Grow();
    T& slot = slots_[(head_ + size_) % slots_.size()];
    slot = T(std::forward<Args>(args)...);
    ++size_;
    return slot;
  }

 private:
  T& at(std::size_t i) { return slots_[(head_ + i) % slots_.size()]; }
  const T& at(std::size_t i) const { return slots_[(head_ + i) % slots_.size()]; }
  void Grow() {
    std::vector<T> grown(slots_.empty() ? 8 : slots_.size() * 2);
    for (std::size_t i = 0; i < size_; ++i) grown[i] = std::move(at(i));
    slots_ = std::move(grown);
    head_ = 0;
  }

  std::vector<T> slots_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

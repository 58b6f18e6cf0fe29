#pragma once
// Process-wide instance of a plain class, created on first use; safe from any thread.
#include <atomic>
#include <memory>
#include <mutex>

namespace Nimbo {

template <class T>
class Singleton {
 public:
  static T& Instance() { return GetInstance(); }

  static T& GetInstance() {
    T* instance = _instance.load(std::memory_order_acquire);
    if (!instance) {
      std::lock_guard lock(_lock);
      instance = _instance.load(std::memory_order_relaxed);
      if (!instance) {
        Owner() = std::make_unique<T>();
        instance = Owner().get();
        _instance.store(instance, std::memory_order_release);
      }
    }
    return *instance;
  }

 protected:
  Singleton() = default;

 private:
  // Lives until the end of the process; destroyed with the other statics.
  static std::unique_ptr<T>& Owner() {
    static std::unique_ptr<T> owner;
    return owner;
  }

  static inline std::atomic<T*> _instance{nullptr};
  static inline std::mutex _lock;
};

}  // namespace Nimbo

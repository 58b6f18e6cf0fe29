#pragma once
// A typed multicast event. Handlers may add or remove handlers (or clear the event) while
// it is being raised: handlers added during a raise are first called by the next raise,
// removed ones are not called after their removal.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using EventId = std::uint64_t;

template <class... Args>
class Connection;

// The owner of an Event raises and clears it. Listeners subscribe through Subscribe and
// keep the returned Connection as a member, so the subscription ends with them. Add and
// Remove with raw ids are for owners that manage listener lists themselves (UIEvent).
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  [[nodiscard]] Connection<Args...> Subscribe(Handler handler) { return Connection<Args...>(*this, std::move(handler)); }

  EventId Add(Handler handler) {
    EventId id = nextId_++;
    handlers_.push_back({id, std::make_shared<Handler>(std::move(handler)), true});
    return id;
  }

  // False when the id is unknown (already removed or cleared).
  bool Remove(EventId id) {
    for (auto& h : handlers_) {
      if (h.id == id && h.alive) {
        h.alive = false;
        Compact();
        return true;
      }
    }
    return false;
  }

  void Clear() {
    for (auto& h : handlers_) h.alive = false;
    Compact();
  }

  void Invoke(Args... args) {
    ++raising_;
    // Only the handlers present when the raise began.
    const std::size_t n = handlers_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (!handlers_[i].alive) continue;
      // Held by a second owner: the handler may remove itself (or clear the event), and an
      // Add may move the vector.
      std::shared_ptr<Handler> call = handlers_[i].fn;
      (*call)(args...);
    }
    --raising_;
    Compact();
  }

  int Count() const {
    int n = 0;
    for (const auto& h : handlers_) n += h.alive ? 1 : 0;
    return n;
  }
  bool empty() const { return Count() == 0; }

 private:
  struct Entry {
    EventId id;
    std::shared_ptr<Handler> fn;
    bool alive;
  };

  void Compact() {
    if (raising_ > 0) return;
    std::erase_if(handlers_, [](const Entry& e) { return !e.alive; });
  }

  std::vector<Entry> handlers_;
  EventId nextId_ = 1;
  int raising_ = 0;
};

// Removes its handler from the event when it goes (a member of the subscriber, so the
// subscription ends with it). The event must outlive the connection.
template <class... Args>
class Connection {
 public:
  Connection() = default;
  Connection(Event<Args...>& event, typename Event<Args...>::Handler handler)
      : event_(&event), id_(event.Add(std::move(handler))) {}
  Connection(Connection&& other) noexcept
      : event_(std::exchange(other.event_, nullptr)), id_(other.id_) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      Disconnect();
      event_ = std::exchange(other.event_, nullptr);
      id_ = other.id_;
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { Disconnect(); }

  void Disconnect() {
    if (event_) event_->Remove(id_);
    event_ = nullptr;
  }
  bool connected() const { return event_ != nullptr; }

 private:
  Event<Args...>* event_ = nullptr;
  EventId id_ = 0;
};

// An event that only its owner class may raise or clear; everyone else may subscribe.
// Static events of the game's managers are declared this way:
//   inline static engine::OwnedEvent<GameManager> onUpdateMoney;
template <class Owner, class... Args>
class OwnedEvent {
 public:
  using Handler = typename Event<Args...>::Handler;

  [[nodiscard]] Connection<Args...> Subscribe(Handler handler) { return event_.Subscribe(std::move(handler)); }
  int Count() const { return event_.Count(); }

 private:
  friend Owner;
  void Invoke(Args... args) { event_.Invoke(args...); }
  void Clear() { event_.Clear(); }

  Event<Args...> event_;
};

}  // namespace engine

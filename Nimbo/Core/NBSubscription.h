#pragma once
// A module's subscription to an event of another module's callbacks. It keeps those
// callbacks alive for as long as it lasts, so the connection never outlives its event,
// whichever of the two modules the engine destroys first (no keep-alive is needed for an
// event of the subscriber's own object, which goes with it).
#include <functional>
#include <memory>
#include <utility>

#include "Engine/Core/Event.h"

namespace Nimbo {

template <class... Args>
class NBSubscription {
 public:
  NBSubscription() = default;
  template <class Owner>
  NBSubscription(std::shared_ptr<const void> keepAlive, engine::OwnedEvent<Owner, Args...>& event,
                 std::function<void(Args...)> handler)
      : keepAlive_(std::move(keepAlive)), connection_(event.Subscribe(std::move(handler))) {}

  // A copied module (Instantiate) subscribes again in its own creation step: the copy
  // starts unsubscribed.
  NBSubscription(const NBSubscription&) {}
  NBSubscription& operator=(const NBSubscription& other) {
    if (this != &other) Disconnect();
    return *this;
  }
  NBSubscription(NBSubscription&&) noexcept = default;
  // Ends the old subscription before its keep-alive goes.
  NBSubscription& operator=(NBSubscription&& other) noexcept {
    if (this != &other) {
      Disconnect();
      connection_ = std::move(other.connection_);
      keepAlive_ = std::move(other.keepAlive_);
    }
    return *this;
  }
  ~NBSubscription() { Disconnect(); }

  void Disconnect() {
    connection_.Disconnect();
    keepAlive_.reset();
  }
  bool connected() const { return connection_.connected(); }

 private:
  std::shared_ptr<const void> keepAlive_;
  engine::Connection<Args...> connection_;
};

// Subscribes `handler` to `event`, one of the events of `callbacks`.
template <class TCallbacks, class Owner, class... Args, class Handler>
NBSubscription<Args...> Subscribe(const std::shared_ptr<TCallbacks>& callbacks,
                                  engine::OwnedEvent<Owner, Args...>& event, Handler&& handler) {
  return NBSubscription<Args...>(callbacks, event,
                                 std::function<void(Args...)>(std::forward<Handler>(handler)));
}

}  // namespace Nimbo

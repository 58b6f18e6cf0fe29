#pragma once
// The listener list of a UI control (onClick, onValueChanged, ...), with the names the game
// was written against: AddListener, RemoveListener, RemoveAllListeners (the game removes
// all listeners before wiring a panel, which is why these are not RAII connections).
// Listeners added at run time belong to the object they were added to: a copied control
// (Instantiate) starts with none, so a copy never calls into the source's handlers.
#include <functional>

#include "Engine/Core/Event.h"

namespace engine {

template <class... Args>
class UIEvent {
 public:
  UIEvent() = default;
  UIEvent(const UIEvent&) {}
  UIEvent& operator=(const UIEvent&) { return *this; }

  EventId AddListener(std::function<void(Args...)> listener) { return event_.Add(std::move(listener)); }
  bool RemoveListener(EventId id) { return event_.Remove(id); }
  void RemoveAllListeners() { event_.Clear(); }
  void Invoke(Args... args) { event_.Invoke(args...); }
  int listenerCount() const { return event_.Count(); }

 private:
  Event<Args...> event_;
};

}  // namespace engine

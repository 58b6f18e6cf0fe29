#pragma once
// A Connection kept as a field of a component. Components are copied by Instantiate, and a
// copy subscribes in its own hooks: it starts unsubscribed instead of sharing (or stealing)
// the subscription of the object it was copied from.
#include <utility>

#include "Engine/Core/Event.h"

namespace engine {

template <class... Args>
class MemberConnection {
 public:
  MemberConnection() = default;
  MemberConnection(const MemberConnection&) {}
  MemberConnection& operator=(const MemberConnection&) {
    connection_.Disconnect();
    return *this;
  }
  MemberConnection& operator=(Connection<Args...>&& connection) {
    connection_ = std::move(connection);
    return *this;
  }

  void Disconnect() { connection_.Disconnect(); }
  bool connected() const { return connection_.connected(); }

 private:
  Connection<Args...> connection_;
};

}  // namespace engine

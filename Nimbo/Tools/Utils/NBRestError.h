#pragma once
// Why a request to the publisher's API failed, as handed to the caller's callback.
#include <string>

namespace Nimbo {

struct NBRestError {
  long status = 0;      // HTTP status; 0 when the transfer itself failed
  std::string message;  // the client's error text ("HTTP 500", "Connection refused", ...)
  std::string body;     // the server's answer, when there was one
};

}  // namespace Nimbo

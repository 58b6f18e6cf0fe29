#pragma once
// The server's answer to a fetch: {"entries": {"key": value, ...}} with string, boolean or
// number values. Anything else is a bad answer, which fails the fetch as a whole.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace platform {

struct RemoteConfigAnswer {
  static constexpr std::size_t kMaxBodyBytes = 1 << 20;
  static constexpr std::size_t kMaxEntries = 3000;
  static constexpr std::size_t kMaxKeyLength = 256;

  using Values = std::map<std::string, std::string, std::less<>>;  // key -> value text

  Values entries;
  std::string error;  // empty when the answer can be used

  bool ok() const { return error.empty(); }

  // Booleans read "true"/"false" and numbers their JSON text, as the hosted service
  // delivers every value as text.
  static RemoteConfigAnswer Parse(std::string_view body);
};

}  // namespace platform

#pragma once
// A remote variable's value: bool, 32-bit integer, double or text, as registered or merged.
#include <cstdint>
#include <string>
#include <variant>

namespace Nimbo {

using NBRemoteValue = std::variant<bool, std::int32_t, double, std::string>;

}  // namespace Nimbo

#pragma once
// Outside input quoted in a log line is cut to a few hundred characters, marked as cut.
#include <cstddef>
#include <string>
#include <string_view>

namespace Nimbo {

inline constexpr std::size_t LOG_EXCERPT_MAX = 300;

// `text` when it fits in `max` bytes, otherwise its first bytes (never half a UTF-8
// character) followed by "... [cut, N bytes]".
std::string LogExcerpt(std::string_view text, std::size_t max = LOG_EXCERPT_MAX);

}  // namespace Nimbo

#pragma once
// Progress of a module's initialization; COMPLETED means finished, successfully or not.
#include <cstdint>

namespace Nimbo {
enum class InitializationStatus : std::int32_t { NOT_INITIALIZED = 0, IN_PROGRESS = 1, COMPLETED = 2 };
}  // namespace Nimbo

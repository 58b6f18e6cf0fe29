#pragma once
// The core module's events (no events beyond those of every module).
#include "Nimbo/Core/NBModuleCallbacks.h"

namespace Nimbo {
class NBCoreCallbacks : public NBModuleCallbacks {};
}  // namespace Nimbo

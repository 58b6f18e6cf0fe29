#pragma once
// The game's entry point into the service layer: everything reads the core module.
#include "Nimbo/Core/NBCoreCallbacks.h"

namespace Nimbo {

class NimboSDK {
 public:
  static NBCoreCallbacks& Callbacks();
  // True only when the whole module tree succeeded.
  static bool IsInitialized();
  static bool IsFirstConnection();
  static int DaysSinceFirstCo();
  static int DaysSinceLastCo();
  static int CurrentSessionNumber();
  static bool IsConnectedToInternet();
};

}  // namespace Nimbo

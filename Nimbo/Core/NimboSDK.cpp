/*
 * Passes each call on to the core module's instance, which is looked up anew every time. No state
 * is kept here, so an answer reflects the core module at the moment of the call.
 */
#include "Nimbo/Core/NimboSDK.h"

#include "Nimbo/Core/NBCore.h"

namespace Nimbo {

NBCoreCallbacks& NimboSDK::Callbacks() { return NBCore::Instance().Callbacks(); }
bool NimboSDK::IsInitialized() { return NBCore::Instance().IsInitialized(); }
bool NimboSDK::IsFirstConnection() { return NBCore::Instance().IsFirstConnection(); }
int NimboSDK::DaysSinceFirstCo() { return NBCore::Instance().DaysSinceFirstCo(); }
int NimboSDK::DaysSinceLastCo() { return NBCore::Instance().DaysSinceLastCo(); }
int NimboSDK::CurrentSessionNumber() { return NBCore::Instance().CurrentSessionNumber(); }
bool NimboSDK::IsConnectedToInternet() { return NBCore::Instance().IsConnectedToInternet(); }

}  // namespace Nimbo

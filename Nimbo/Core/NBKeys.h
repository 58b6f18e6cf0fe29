#pragma once
// Every key the service layer's framework saves on the device or registers as a remote
// variable, with its type and default. Loads, saves and registrations read these entries,
// so no key or default is written twice.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class SettingsStore;
}

namespace Nimbo {

// A remote integer (booleans are 0/1) whose default the framework registers.
struct NBRemoteKey {
  std::string_view name;
  std::int32_t defaultValue;
};

// Saved values of the device's settings store.
struct NBSavedIntKey {
  std::string_view name;
  std::int32_t defaultValue;

  std::int32_t Read(const engine::SettingsStore& store) const;
  void Write(engine::SettingsStore& store, std::int32_t value) const;
};

struct NBSavedStringKey {
  std::string_view name;
  std::string_view defaultValue;

  bool IsSaved(const engine::SettingsStore& store) const;
  std::string Read(const engine::SettingsStore& store) const;
  void Write(engine::SettingsStore& store, std::string_view value) const;
};

namespace NBKeys {

// Remote: any value but 0 shows every module's log lines.
inline constexpr NBRemoteKey LogLevel{"NBLogLevel", 0};

// Remote booleans that enable each module (on unless the remote configuration says off).
inline constexpr std::int32_t MODULE_ENABLED = 1;
inline constexpr NBRemoteKey CoreEnabled{"NBCore", MODULE_ENABLED};
inline constexpr NBRemoteKey RemoteConfigEnabled{"NBRemoteConfig", MODULE_ENABLED};
inline constexpr NBRemoteKey BWRemoteConfigEnabled{"NBBrightwellRemoteConfig", MODULE_ENABLED};

// Saved by the core: the session counter (the first session is 1) and the first and last
// connection dates as invariant-culture text.
inline constexpr NBSavedIntKey PP_CURRENT_SESSION_NUMBER{"CurrentSessionNumber", 0};
inline constexpr NBSavedStringKey PP_DATE_FIRST_CO{"dateFirstCo", ""};
inline constexpr NBSavedStringKey PP_DATE_LAST_CO{"dateLastCo", ""};

}  // namespace NBKeys

}  // namespace Nimbo

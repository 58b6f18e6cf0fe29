#pragma once
// The static facade of remote variables: register defaults, read values with conversion.
// A variable must have a registered default before a remote value can change it. The
// values live in the core's store; this adds the manager's current A/B test and callbacks.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Nimbo/Core/NBRemoteValue.h"
#include "Nimbo/Core/NBRemoteValueStore.h"
#include "Nimbo/RemoteConfig/NBABTest.h"

namespace Nimbo {

class NBModuleCallbacks;

class NBRemoteConfig {
 public:
  using Store = NBRemoteValueStore;

  // An empty key stands for a missing one.
  static void AddDefaultValue(std::string_view key, NBRemoteValue value) {
    Store::AddDefaultValue(key, std::move(value));
  }
  static void AddDefaultValues(const std::map<std::string, NBRemoteValue>& values) {
    for (const auto& [key, value] : values) Store::AddDefaultValue(key, value);
  }
  static void OverrideDefaultValue(std::string_view key, NBRemoteValue value) {
    Store::OverrideDefaultValue(key, std::move(value));
  }

  // -1 (false for the boolean) with an error line when the key is unknown or the value does
  // not convert.
  static std::int32_t GetIntValue(std::string_view key) { return Store::GetIntValue(key); }
  static double GetDoubleValue(std::string_view key) { return Store::GetDoubleValue(key); }
  static float GetFloat(std::string_view key) { return Store::GetFloat(key); }
  static bool GetBooleanValue(std::string_view key) { return Store::GetBooleanValue(key); }
  // Throws std::out_of_range for a key that was never registered.
  static std::string GetStringValue(std::string_view key) { return Store::GetStringValue(key); }
  static std::optional<NBRemoteValue> GetValueByKey(std::string_view key) {
    return Store::GetValueByKey(key);
  }

  static const std::optional<NBABTest>& CurrentABTest();
  static NBModuleCallbacks& Callbacks();

  static std::string ToText(const NBRemoteValue& value) { return Store::ToText(value); }
  static std::optional<double> ParseInvariant(std::string_view text) {
    return Store::ParseInvariant(text);
  }
};

}  // namespace Nimbo

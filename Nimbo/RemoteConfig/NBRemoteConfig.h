#pragma once
// The static facade of remote variables: register defaults, read values with conversion.
// A variable must have a registered default before a remote value can change it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Nimbo/RemoteConfig/NBABTest.h"
#include "Nimbo/RemoteConfig/NBRemoteValue.h"

namespace Nimbo {

class NBModuleCallbacks;

class NBRemoteConfig {
 public:
  // An empty key stands for a missing one.
  static void AddDefaultValue(std::string_view key, NBRemoteValue value);
  static void AddDefaultValues(const std::map<std::string, NBRemoteValue>& values);
  static void OverrideDefaultValue(std::string_view key, NBRemoteValue value);

  // -1 (false for the boolean) with an error line when the key is unknown or the value does
  // not convert.
  static std::int32_t GetIntValue(std::string_view key);
  static double GetDoubleValue(std::string_view key);
  static float GetFloat(std::string_view key);
  static bool GetBooleanValue(std::string_view key);
  // Throws std::out_of_range for a key that was never registered.
  static std::string GetStringValue(std::string_view key);
  static std::optional<NBRemoteValue> GetValueByKey(std::string_view key);

  static const std::optional<NBABTest>& CurrentABTest();
  static NBModuleCallbacks& Callbacks();

  // A value's text as the getters see it ("True"/"False" for booleans, shortest
  // round-trip digits for doubles).
  static std::string ToText(const NBRemoteValue& value);
  // Invariant-culture number parsing: optional sign, digits with ',' group separators
  // before the decimal point, '.', exponent; surrounding blanks allowed.
  static std::optional<double> ParseInvariant(std::string_view text);
};

}  // namespace Nimbo

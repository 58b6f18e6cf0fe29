#pragma once
// The process-wide store of remote variables: registered defaults and the remote values
// merged over them, with the conversions the getters apply. The remote-configuration
// facade and modules read and write it; the module framework reads its enabling keys here.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Nimbo/Core/NBKeys.h"
#include "Nimbo/Core/NBRemoteValue.h"

namespace Nimbo {

class NBRemoteValueStore {
 public:
  using Values = std::map<std::string, NBRemoteValue, std::less<>>;

  // Process-wide: defaults registered by modules that start before the remote-configuration
  // manager exists are kept too.
  static Values& ValuesDictionary();

  // An empty key stands for a missing one.
  static void AddDefaultValue(std::string_view key, NBRemoteValue value);
  static void AddDefaultValue(const NBRemoteKey& key) { AddDefaultValue(key.name, key.defaultValue); }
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

  // A value's text as the getters see it ("True"/"False" for booleans, shortest
  // round-trip digits for doubles).
  static std::string ToText(const NBRemoteValue& value);
  // Invariant-culture number parsing: optional sign, digits with ',' group separators
  // before the decimal point, '.', exponent; surrounding blanks allowed.
  static std::optional<double> ParseInvariant(std::string_view text);
};

}  // namespace Nimbo

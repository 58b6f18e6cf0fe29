#pragma once
// One value of the remote-configuration client as the service stores it: text, read as the
// type the caller asks for.
#include <string>

namespace platform {

enum class ValueSource {
  StaticValue,   // neither fetched nor registered as a default
  DefaultValue,  // registered with SetDefaultsAsync
  RemoteValue,   // fetched and activated
};

class ConfigValue {
 public:
  ConfigValue() = default;
  ConfigValue(std::string text, ValueSource source) : text_(std::move(text)), source_(source) {}

  const std::string& StringValue() const { return text_; }
  // True for "1", "true", "t", "yes", "y" and "on" in any case; anything else (a missing
  // key included) is false.
  bool BooleanValue() const;
  ValueSource source() const { return source_; }

 private:
  std::string text_;
  ValueSource source_ = ValueSource::StaticValue;
};

}  // namespace platform

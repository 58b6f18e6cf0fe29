/*
 * Keeps one map of typed values and turns a stored value into whichever type the caller asks for.
 * The integer and boolean getters switch on the stored type, while the double and float getters go
 * through the value's text and share one number parser. Adding a default never replaces an entry
 * and overriding one never creates it, so of these two calls the adding has to come first.
 */
#include "Nimbo/Core/NBRemoteValueStore.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "Engine/Log/Log.h"
#include "Nimbo/Tools/Utils/LogExcerpt.h"

namespace Nimbo {

namespace {

// Null for an unknown key. The pointer leads into the map itself, so it is good only while that
// entry stays there.
const NBRemoteValue* Find(std::string_view key) {
  const auto& values = NBRemoteValueStore::ValuesDictionary();
  const auto it = values.find(key);
  return it == values.end() ? nullptr : &it->second;
}

void GetterError(const char* getter, std::string_view key, std::string_view reason) {
  // Remote values are the server's text: quoted only in part.
  engine::Log::Error("[NB RemoteConfig] " + std::string(getter) + "(" + LogExcerpt(key, 100) +
                     ") failed: " + LogExcerpt(reason));
}

// Returns a view into the caller's characters, not a copy. The casts matter because isspace is
// undefined for negative char values.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Builds the result in one pass from left to right, so text that was just put in is never searched
// again.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // An empty pattern matches everywhere without moving start forward, and the loop would not end.
  if (from.empty()) return;
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, start)) {
    out.append(text, start, pos - start).append(to);
    start = pos + from.size();
  }
  out.append(text, start, std::string::npos);
  text = std::move(out);
}

// Whole-text integer: optional sign and digits, surrounding blanks allowed.
std::optional<std::int32_t> ParseInt(std::string_view text) {
  text = TrimBlanks(text);
  // from_chars takes a minus sign but refuses a plus, so the plus is dropped first: "+7" gives 7.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int32_t value = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end pointer must reach the end of the text, which refuses "12abc". A number too large for
  // 32 bits, such as "3000000000", fails through the error code.
  if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Why the value does not convert to a 32-bit integer, or the integer.
std::optional<std::int32_t> ToInt(const NBRemoteValue& value, std::string* why) {
  if (const auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
  if (const auto* i = std::get_if<std::int32_t>(&value)) return *i;
  if (const auto* d = std::get_if<double>(&value)) {
    // Truncated toward zero, like every float-to-int conversion of the system.
    if (!std::isfinite(*d) || *d <= -2147483649.0 || *d >= 2147483648.0) {
      if (why) *why = "value " + NBRemoteValueStore::ToText(value) + " is out of the integer range";
      return std::nullopt;
    }
    // The bounds above are those of the truncated result: -2147483648.5 passes and becomes
    // -2147483648. Without them this cast would be undefined for large values and NaN.
    return static_cast<std::int32_t>(*d);
  }
  const auto& text = std::get<std::string>(value);
  // Text is not truncated as a double is: a stored double 3.7 gives 3, while the text "3.7" is
  // refused.
  auto parsed = ParseInt(text);
  if (!parsed && why) *why = "\"" + text + "\" is not an integer";
  return parsed;
}

}  // namespace

// The map is built on the first call, so code that runs during static initialisation can already
// register values.
NBRemoteValueStore::Values& NBRemoteValueStore::ValuesDictionary() {
  static Values values;
  return values;
}

std::string NBRemoteValueStore::ToText(const NBRemoteValue& value) {
  if (const auto* b = std::get_if<bool>(&value)) return *b ? "True" : "False";
  if (const auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) {
    char buf[64];
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
    // to_chars writes no terminating zero, hence the length taken from res.ptr. A double 2.0 comes
    // out as "2".
    const auto res = std::to_chars(buf, buf + sizeof buf, *d);
    return std::string(buf, res.ptr);
  }
  return std::get<std::string>(value);
}

// Drops the group separators, then lets from_chars read the rest, which does not depend on the
// locale. "1,234.5" is cleaned to "1234.5"; "1.5,0" is refused because its comma follows the
// point. Group sizes are not checked, so "1,2,3" reads as 123.
std::optional<double> NBRemoteValueStore::ParseInvariant(std::string_view text) {
  text = TrimBlanks(text);
  std::string cleaned;
  cleaned.reserve(text.size());
  bool pastIntegerPart = false;
  for (char c : text) {
    if (c == '.' || c == 'e' || c == 'E') pastIntegerPart = true;
    if (c == ',') {
      if (pastIntegerPart) return std::nullopt;  // group separators only before the point
      continue;
    }
    cleaned += c;
  }
  std::string_view digits = cleaned;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  double value = 0.0;
  const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (res.ec != std::errc() || res.ptr != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// The first registration of a key wins; a later one only logs a warning and leaves the stored
// value as it is.
void NBRemoteValueStore::AddDefaultValue(std::string_view key, NBRemoteValue value) {
  if (key.empty()) {
    engine::Log::Warning("ValuesDictionary or key is null");
    return;
  }
  auto& values = NBRemoteValueStore::ValuesDictionary();
  if (values.find(key) != values.end()) {
    engine::Log::Warning("Default value already added to the dictionary: " + std::string(key));
    return;
  }
  values.emplace(std::string(key), std::move(value));
}

void NBRemoteValueStore::OverrideDefaultValue(std::string_view key, NBRemoteValue value) {
  auto& values = NBRemoteValueStore::ValuesDictionary();
  const auto it = values.find(key);
  if (it == values.end()) {
    engine::Log::Warning("Can't override default because " + std::string(key) +
                         " doesn't exists in the dictionary.");
    return;
  }
  // The new value may be of another type than the old one, since the variant simply takes it over.
  it->second = std::move(value);
}

std::int32_t NBRemoteValueStore::GetIntValue(std::string_view key) {
  const NBRemoteValue* value = Find(key);
  if (!value) {
    GetterError("GetIntValue", key, "the key has no registered default");
    return -1;
  }
  std::string why;
  const auto result = ToInt(*value, &why);
  if (!result) {
    GetterError("GetIntValue", key, why);
    return -1;
  }
  return *result;
}

// Works on the text, so a stored boolean becomes "True" and fails here, although GetIntValue reads
// it as 1.
double NBRemoteValueStore::GetDoubleValue(std::string_view key) {
  const NBRemoteValue* value = Find(key);
  if (!value) {
    GetterError("GetDoubleValue", key, "the key has no registered default");
    return -1.0;
  }
  // Blanks go even from the middle, so "1 234,5" becomes "1234,5" and then "1234.5". The comma has
  // to be turned into a point before ParseInvariant, which would drop it as a group separator and
  // read "1,5" as 15. Text that has a point keeps its commas as separators.
  std::string text = ToText(*value);
  std::erase_if(text, [](unsigned char c) { return std::isspace(c) != 0; });
  // A decimal comma, as typed in some locales, when there is no point at all.
  if (text.find('.') == std::string::npos) std::replace(text.begin(), text.end(), ',', '.');
  const auto parsed = ParseInvariant(text);
  if (!parsed) {
    GetterError("GetDoubleValue", key, "\"" + text + "\" is not a number");
    return -1.0;
  }
  return *parsed;
}

float NBRemoteValueStore::GetFloat(std::string_view key) {
  const NBRemoteValue* value = Find(key);
  if (!value) {
    GetterError("GetFloat", key, "the key has no registered default");
    return -1.f;
  }
  std::string text = ToText(*value);
  const std::lconv* locale = std::localeconv();
  const std::string decimal = locale && locale->decimal_point ? locale->decimal_point : ".";
  const std::string group = locale && locale->thousands_sep ? locale->thousands_sep : "";
  if (decimal != ".") ReplaceAll(text, decimal, ".");
  if (!group.empty() && group != ",") ReplaceAll(text, group, ",");
  const auto parsed = ParseInvariant(text);
  if (!parsed) {
    GetterError("GetFloat", key, "\"" + text + "\" is not a number");
    return -1.f;
  }
  return static_cast<float>(*parsed);
}

bool NBRemoteValueStore::GetBooleanValue(std::string_view key) {
  const NBRemoteValue* value = Find(key);
  if (!value) {
    GetterError("GetBooleanValue", key, "the key has no registered default");
    return false;
  }
  if (const auto* b = std::get_if<bool>(value)) return *b;
  if (const auto* i = std::get_if<std::int32_t>(value)) return *i != 0;
  if (const auto* d = std::get_if<double>(value)) return *d != 0.0;
  const auto& text = std::get<std::string>(*value);
  // The words are matched without regard to case or surrounding blanks, but "1" and "0" below must
  // be the whole text exactly.
  const std::string lower = Lower(TrimBlanks(text));
  if (lower == "true") return true;
  if (lower == "false") return false;
  if (text == "1") return true;
  if (text == "0") return false;
  GetterError("GetBooleanValue", key, "\"" + text + "\" is not a boolean");
  return false;
}

std::string NBRemoteValueStore::GetStringValue(std::string_view key) {
  const NBRemoteValue* value = Find(key);
  if (!value) {
    throw std::out_of_range("Remote variable " + std::string(key) + " has no registered default");
  }
  return ToText(*value);
}

// Hands out a copy with its stored type, and reports an unknown key by nullopt without logging.
std::optional<NBRemoteValue> NBRemoteValueStore::GetValueByKey(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const NBRemoteValue* value = Find(key);
  return value ? std::optional<NBRemoteValue>(*value) : std::nullopt;
}

}  // namespace Nimbo

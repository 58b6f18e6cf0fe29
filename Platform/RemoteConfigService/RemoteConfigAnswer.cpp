/*
 * Turns a response body into a flat map of key to text, or into an answer that carries only an
 * error. The checks go from the size of the body to its JSON form and depth, then to the entries
 * object and each entry. The first failure ends the parse with a fresh answer, so a half-filled
 * map is never returned.
 */
#include "Platform/RemoteConfigService/RemoteConfigAnswer.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {

RemoteConfigAnswer Bad(std::string why) {
  RemoteConfigAnswer answer;
  answer.error = std::move(why);
  return answer;
}

}  // namespace

RemoteConfigAnswer RemoteConfigAnswer::Parse(std::string_view body) {
  if (body.size() > kMaxBodyBytes) return Bad("the answer is larger than 1 MB");
  // The answer is two levels deep; nothing nested further is even built.
  bool tooDeep = false;
  // The root object starts at depth 0, entries at 1 and its values at 2. In
  // {"entries":{"a":{"b":1}}} the key b arrives at depth 3 and sets the flag, while an empty {} as
  // a value stays at 2 and is refused by the type check in the loop.
  const auto keepShallow = [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (depth > 2) tooDeep = true;
    return depth <= 2;
  };
  const nlohmann::json json = nlohmann::json::parse(body, keepShallow, /*allow_exceptions=*/false);
  if (json.is_discarded()) return Bad("the answer is not JSON");
  if (tooDeep) return Bad("the answer nests deeper than its entries");
  if (!json.is_object()) return Bad("the answer is not an object");
  const auto entries = json.find("entries");
  if (entries == json.end() || !entries->is_object()) return Bad("the answer has no entries object");
  if (entries->size() > kMaxEntries) return Bad("the answer has more than 3000 entries");

  RemoteConfigAnswer answer;
  for (const auto& [key, value] : entries->items()) {
    if (key.empty() || key.size() > kMaxKeyLength) return Bad("an entry key is empty or too long");
    if (value.is_string()) {
      answer.entries.emplace(key, value.get<std::string>());
    } else if (value.is_boolean() || value.is_number()) {
      answer.entries.emplace(key, value.dump());
    } else {
      return Bad("the entry \"" + key + "\" is not a string, boolean or number");
    }
  }
  return answer;
}

}  // namespace platform

/*
 * Stores animation parameters in one map per kind, plus the requested state name and running
 * counters. Setters go through Put and getters through Read, so reading an unknown name gives
 * false or zero and adds no entry.
 */
#include "Engine/Render/Animator.h"

namespace engine {
namespace {

// The maps' std::less<> lets find take the string_view directly, so a std::string is built only
// when the key is new.
template <class Map, class V>
void Put(Map& map, std::string_view key, V value) {
  auto it = map.find(key);
  if (it != map.end()) {
    it->second = value;
  } else {
    map.emplace(std::string(key), value);
  }
}

template <class Map>
auto Read(const Map& map, std::string_view key) -> typename Map::mapped_type {
  auto it = map.find(key);
  return it != map.end() ? it->second : typename Map::mapped_type{};
}

}  // namespace

void Animator::SetBool(std::string_view name, bool value) { Put(bools_, name, value); }
bool Animator::GetBool(std::string_view name) const { return Read(bools_, name); }
void Animator::SetFloat(std::string_view name, float value) { Put(floats_, name, value); }
float Animator::GetFloat(std::string_view name) const { return Read(floats_, name); }
void Animator::SetInteger(std::string_view name, int value) { Put(ints_, name, value); }
int Animator::GetInteger(std::string_view name) const { return Read(ints_, name); }

// The count rises even if the trigger is already set, and ResetTrigger leaves it alone: set,
// reset, set counts 2.
void Animator::SetTrigger(std::string_view name) {
  Put(triggers_, name, true);
  Put(triggerCounts_, name, Read(triggerCounts_, name) + 1);
}
void Animator::ResetTrigger(std::string_view name) { Put(triggers_, name, false); }
bool Animator::GetTrigger(std::string_view name) const { return Read(triggers_, name); }
int Animator::TriggerCount(std::string_view name) const { return Read(triggerCounts_, name); }

void Animator::Play(std::string_view stateName) {
  state_ = std::string(stateName);
  ++playCount_;
}

}  // namespace engine

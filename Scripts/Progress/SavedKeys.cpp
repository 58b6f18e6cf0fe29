/*
 * Routes each read or write by the key's type: ints and floats go straight to the settings store,
 * bools and arrays through PlayerPrefsX, which encodes them. Reads hand on the key's default,
 * writes use only its name. DataManager's table picks these overloads at compile time, so a new
 * key type used there needs both a Read and a Write.
 */
#include "Scripts/Progress/SavedKeys.h"

#include "Engine/Core/Engine.h"
#include "Engine/Storage/SettingsStore.h"
#include "Scripts/Progress/PlayerPrefsX.h"

namespace SavedKeys {
namespace {
engine::SettingsStore& Store() { return engine::Engine::Current().settings(); }
}  // namespace

int Read(const IntKey& key) { return Store().GetInt(key.name, key.defaultValue); }
float Read(const FloatKey& key) { return Store().GetFloat(key.name, key.defaultValue); }
bool Read(const BoolKey& key) { return PlayerPrefsX::GetBool(key.name, key.defaultValue); }
std::vector<int> Read(const IntArrayKey& key) {
  return PlayerPrefsX::GetIntArray(key.name, key.defaultValue, key.defaultSize);
}
std::vector<engine::Vector3> Read(const Vector3ArrayKey& key) {
  return PlayerPrefsX::GetVector3Array(key.name, key.defaultValue, key.defaultSize);
}

void Write(const IntKey& key, int value) { Store().SetInt(key.name, value); }
void Write(const FloatKey& key, float value) { Store().SetFloat(key.name, value); }
void Write(const BoolKey& key, bool value) { PlayerPrefsX::SetBool(key.name, value); }
// A vector argument converts to the span without copying its elements.
void Write(const IntArrayKey& key, std::span<const int> value) {
  PlayerPrefsX::SetIntArray(key.name, value);
}
void Write(const Vector3ArrayKey& key, std::span<const engine::Vector3> value) {
  PlayerPrefsX::SetVector3Array(key.name, value);
}

}  // namespace SavedKeys

/*
 * Reads hand the store an entry's default along with its name; writes pass the name and the new
 * value. IsSaved tells a missing string from one saved equal to the default, which Read alone
 * cannot.
 */
#include "Nimbo/Core/NBKeys.h"

#include <string>

#include "Engine/Storage/SettingsStore.h"

namespace Nimbo {

std::int32_t NBSavedIntKey::Read(const engine::SettingsStore& store) const {
  return store.GetInt(name, defaultValue);
}

void NBSavedIntKey::Write(engine::SettingsStore& store, std::int32_t value) const {
  store.SetInt(name, value);
}

bool NBSavedStringKey::IsSaved(const engine::SettingsStore& store) const { return store.HasKey(name); }

std::string NBSavedStringKey::Read(const engine::SettingsStore& store) const {
  return store.GetString(name, defaultValue);
}

void NBSavedStringKey::Write(engine::SettingsStore& store, std::string_view value) const {
  store.SetString(name, value);
}

}  // namespace Nimbo

/*
 * Keeps material properties in maps keyed by name and hands out materials in three ways: a fresh
 * one, a renamed copy, or a process-wide one cached by name. Getters return a zero default for
 * unknown properties without adding them, so HasProperty reports just the constructor's white
 * color, what was set since, and a non-empty main texture.
 */
#include "Engine/Render/Material.h"

#include <mutex>
#include <unordered_map>

namespace engine {

Material::Material(std::string name_) : name(std::move(name_)) {
  colors_.emplace(std::string(kColor), Color::white);
}

std::shared_ptr<Material> Material::Create(std::string name) {
  return std::make_shared<Material>(std::move(name));
}

std::shared_ptr<Material> Material::CreateInstance(const Material& source) {
  auto copy = std::make_shared<Material>(source);
  // The property maps were duplicated with the copy, so later changes do not reach the source. The
  // suffix stacks: copying an instance gives "Cube (Instance) (Instance)".
  copy->name = source.name + " (Instance)";
  return copy;
}

std::shared_ptr<Material> Material::Shared(const std::string& name) {
  // Assets live as long as the process, like materials in an editor's asset folder.
  static std::mutex mutex;
  static std::unordered_map<std::string, std::shared_ptr<Material>> assets;
  // The lock covers the lookup and the insertion, not later use of the returned material, which
  // every caller asking for that name shares.
  std::lock_guard lock(mutex);
  auto& slot = assets[name];
  if (!slot) slot = Create(name);
  return slot;
}

Color Material::GetColor(std::string_view property) const {
  auto it = colors_.find(property);
  return it != colors_.end() ? it->second : Color(0.f, 0.f, 0.f, 0.f);
}

void Material::SetColor(std::string_view property, Color c) {
  auto it = colors_.find(property);
  if (it != colors_.end()) {
    it->second = c;
  } else {
    colors_.emplace(std::string(property), c);
  }
}

float Material::GetFloat(std::string_view property) const {
  auto it = floats_.find(property);
  return it != floats_.end() ? it->second : 0.f;
}

void Material::SetFloat(std::string_view property, float v) {
  auto it = floats_.find(property);
  if (it != floats_.end()) {
    it->second = v;
  } else {
    floats_.emplace(std::string(property), v);
  }
}

bool Material::HasProperty(std::string_view property) const {
  return colors_.contains(property) || floats_.contains(property) ||
         (property == "_MainTex" && !mainTexture.empty());
}

}  // namespace engine

/*
 * Connects game objects to the current engine: creation, lookup, activation and attaching
 * components all end in a call to it. Creating and attaching use Engine::Current(), while searches
 * and SetActive use CurrentOrNull(), so without an engine a search finds nothing and SetActive
 * changes only the object's own flag.
 */
#include "Engine/Core/GameObject.h"

#include "Engine/Core/Engine.h"
#include "Engine/Core/EngineInternals.h"

namespace engine {

GameObject::GameObject(std::string n) : transform_(*this) {
  name = std::move(n);
  transform_.name = name;
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return EngineInternals::NewGameObject(Engine::Current(), std::move(name), parent, false);
}

GameObject* GameObject::CreateTemplate(std::string name) {
  return EngineInternals::NewGameObject(Engine::Current(), std::move(name), nullptr, true);
}

GameObject* GameObject::Find(std::string_view name) {
  Engine* e = Engine::CurrentOrNull();
  return e ? EngineInternals::FindGameObject(*e, name, false) : nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  Engine* e = Engine::CurrentOrNull();
  return e ? EngineInternals::FindGameObject(*e, tag, true) : nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  if (Engine* e = Engine::CurrentOrNull()) {
    for (GameObject* go : e->AllGameObjects(false)) {
      if (go->activeInHierarchy() && go->tag == tag) out.push_back(go);
    }
  }
  return out;
}

void GameObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  // Read before activeSelf_ changes, because the engine is given the old state along with the
  // object.
  bool was = activeInHierarchy_;
  activeSelf_ = active;
  if (Engine* e = Engine::CurrentOrNull()) EngineInternals::OnActiveChanged(*e, *this, was);
}

Component* GameObject::GetComponentAt(int index) const {
  if (index < 0 || index >= componentCount()) return nullptr;
  return components_[static_cast<std::size_t>(index)].get();
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c, Component::CopyFn copy) {
  Component* raw = c.get();
  // Owner, copy function and name are set, and the component is in the list, before the engine
  // hears of it, so a hook run at once can already use its owner and GetComponent.
  raw->owner_ = this;
  raw->copy_ = copy;
  raw->name = name;
  components_.push_back(std::move(c));
  EngineInternals::OnComponentAttached(Engine::Current(), *raw);
  return raw;
}

}  // namespace engine

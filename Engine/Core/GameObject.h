#pragma once
// A scene object: a Transform, a name, tag, layer, active flag and components. Live scene
// objects are created with Create (or Instantiate); templates with CreateTemplate.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Transform.h"

namespace engine {

class GameObject final : public Object {
 public:
  std::string tag = "Untagged";
  int layer = 0;  // 0..31

  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  // A live scene object (a template when `parent` belongs to a template).
  static GameObject* Create(std::string name, Transform* parent = nullptr);
  // An object no scene owns, for Instantiate to copy: no hook ever runs on it or its
  // components, and scene loads leave it alone. It stays until destroyed explicitly or
  // until the engine goes.
  static GameObject* CreateTemplate(std::string name);
  // The first live, active-in-hierarchy object of that name; nullptr if none.
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  void SetActive(bool active);
  bool activeSelf() const { return activeSelf_; }
  // Active itself and all its parents, and not a template.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  bool isTemplate() const { return template_; }
  bool CompareTag(std::string_view t) const { return tag == t; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // T must be copy-constructible: Instantiate copies components with their copy
  // constructor. Awake/OnEnable run at once when the object is active at run time.
  template <class T, class... Args>
  T* AddComponent(Args&&... args);

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // This object first, then its children depth-first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // This object first, then up the parents.
  template <class T>
  T* GetComponentInParent() const;

  int componentCount() const { return static_cast<int>(components_.size()); }
  Component* GetComponentAt(int index) const;

 private:
  friend class Engine;
  friend class Transform;
  explicit GameObject(std::string name);

  Component* AttachComponent(std::unique_ptr<Component> c, Component::CopyFn copy);
  template <class T>
  static std::unique_ptr<Component> CopyComponent(const Component& src) {
    return std::make_unique<T>(static_cast<const T&>(src));
  }
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool template_ = false;
  bool dontDestroyOnLoad_ = false;
  bool destroying_ = false;
  std::uint32_t listIndex_ = UINT32_MAX;  // slot in the engine's list of objects
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  static_assert(std::is_copy_constructible_v<T>,
                "components must be copy-constructible (Instantiate copies them)");
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  AttachComponent(std::move(c), &GameObject::CopyComponent<T>);
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  if constexpr (std::is_same_v<T, Transform>) {
    return const_cast<Transform*>(&transform_);
  } else {
    for (const auto& c : components_) {
      if (c->destroying_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (c->destroying_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive,
                                   bool firstOnly) const {
  if (!includeInactive && !activeInHierarchy_ && !template_) return;
  if (!includeInactive && template_ && !activeSelf_) return;
  for (const auto& c : components_) {
    if (c->destroying_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  for (const Transform* child : transform_.children()) {
    child->gameObject().CollectInChildren(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, false);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return owner_->GetComponentInParent<T>();
}

}  // namespace engine

#pragma once
// The base of every scene object, the weak reference `Ref<T>` that reads as null once its
// target is destroyed, and the free functions that create and destroy scene objects.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "Engine/Core/Math.h"

namespace engine {

class GameObject;
class Transform;
class Component;

// Slot + generation: a slot is reused after its object is gone, with a new generation, so
// an old id never resolves to the new occupant. {0, 0} is never a live object.
struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  bool valid() const { return generation != 0; }
  friend bool operator==(ObjectId a, ObjectId b) {
    return a.index == b.index && a.generation == b.generation;
  }
  friend bool operator!=(ObjectId a, ObjectId b) { return !(a == b); }
};

class Object {
 public:
  std::string name;

  virtual ~Object();

  ObjectId id() const { return id_; }
  // Registered with the running engine and not destroyed yet.
  bool IsAlive() const;

 protected:
  Object() = default;
  // A copy takes the fields, never the identity.
  Object(const Object& other) : name(other.name) {}
  Object& operator=(const Object& other) {
    name = other.name;
    return *this;
  }

 private:
  friend class ObjectRegistry;
  ObjectId id_;
};

// The untyped part of Ref<T>: what Instantiate needs to remap references into a copy.
class RefBase {
 public:
  ObjectId id() const { return id_; }

 protected:
  RefBase() = default;
  explicit RefBase(Object* obj);
  RefBase(const RefBase& other);
  RefBase(RefBase&& other) noexcept;
  RefBase& operator=(const RefBase& other);
  RefBase& operator=(RefBase&& other) noexcept;
  ~RefBase();

  // The target, or nullptr once it has been destroyed.
  Object* Resolve() const;

 private:
  friend class CloneContext;
  void Track();

  Object* obj_ = nullptr;
  ObjectId id_;
};

// A weak handle to a GameObject, Transform or Component. get() answers nullptr once the
// target is destroyed (even before its memory is reused). Component fields that point at
// other scene objects are Refs, so that Instantiate remaps them into the copy.
template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: null literal converts, like a pointer
  Ref(T* target) : RefBase(AsObject(target)) {}  // NOLINT: implicit, like a pointer
  template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
  Ref(const Ref<U>& other) : Ref(other.get()) {}  // NOLINT
  Ref(const Ref&) = default;
  Ref(Ref&&) noexcept = default;
  Ref& operator=(const Ref&) = default;
  Ref& operator=(Ref&&) noexcept = default;

  T* get() const { return static_cast<T*>(Resolve()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return Resolve() != nullptr; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  static Object* AsObject(T* p) { return p; }
};

// Deferred to the end of the frame: the object (with its children and components) or the
// component is destroyed after LateUpdate and the end-of-frame waits.
void Destroy(Object* obj);
// Destroyed at the end of the first frame at least `delaySeconds` of scaled time later.
void Destroy(Object* obj, float delaySeconds);
// Now, with OnDisable/OnDestroy hooks. Use only where the game needs it gone at once.
void DestroyImmediate(Object* obj);
// Marks the object's root to survive scene loads.
void DontDestroyOnLoad(GameObject* obj);

// Copies a template or a live object with its whole hierarchy and component field values;
// Refs that pointed inside the copied hierarchy point into the copy. The copy is a live
// scene object (Awake/OnEnable run when the copy is complete; Start before its first
// Update) unless its parent is a template.
GameObject* Instantiate(const GameObject* templ);
GameObject* Instantiate(const GameObject* templ, Transform* parent);
GameObject* Instantiate(const GameObject* templ, Vector3 position, Quaternion rotation);
GameObject* Instantiate(const GameObject* templ, Vector3 position, Quaternion rotation,
                        Transform* parent);

// Copies the component's whole GameObject and answers the matching component of the copy.
Component* InstantiateComponent(const Component* componentOfTemplate, const Vector3* position,
                                const Quaternion* rotation, Transform* parent);

template <class T>
  requires std::is_base_of_v<Component, T>
T* Instantiate(const T* componentOfTemplate) {
  return static_cast<T*>(InstantiateComponent(componentOfTemplate, nullptr, nullptr, nullptr));
}
template <class T>
  requires std::is_base_of_v<Component, T>
T* Instantiate(const T* componentOfTemplate, Transform* parent) {
  return static_cast<T*>(InstantiateComponent(componentOfTemplate, nullptr, nullptr, parent));
}
template <class T>
  requires std::is_base_of_v<Component, T>
T* Instantiate(const T* componentOfTemplate, Vector3 position, Quaternion rotation,
               Transform* parent = nullptr) {
  return static_cast<T*>(InstantiateComponent(componentOfTemplate, &position, &rotation, parent));
}

}  // namespace engine

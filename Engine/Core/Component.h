#pragma once
// A part of a GameObject that the engine calls at fixed points of its life and of every
// frame. All hooks live here so that engine components (colliders, UI) use them too.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Object.h"

namespace engine {

class Collision;  // defined by the physics layer
class Collider;

class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  bool CompareTag(std::string_view tag) const;
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // The readable type name used in log lines ("Cube", "engine::Collider").
  std::string TypeName() const;

  // Awake: once, when the object is first active (after the builder or copy is complete).
  virtual void Awake() {}
  virtual void OnEnable() {}
  // Before the first Update, once every object created in the same frame has had Awake.
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationFocus(bool focused) {}
  virtual void OnApplicationQuit() {}
  // Whether the engine calls the per-frame and application hooks above (Update, FixedUpdate,
  // LateUpdate, OnApplication*). The engine's own parts that have none say no, so that the
  // frame's passes walk only what has something to do; Awake, OnEnable, Start, OnDisable and
  // OnDestroy are called either way.
  virtual bool TakesFrameHooks() const { return true; }
  virtual void OnCollisionEnter(const Collision& collision) {}
  virtual void OnCollisionExit(const Collision& collision) {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}

 protected:
  Component() = default;
  // Copies take the fields only: a copy belongs to no object until it is attached.
  Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
  Component& operator=(const Component& other) {
    Object::operator=(other);
    return *this;
  }

  // Behaviour's switch; plain components are always enabled.
  bool enabled_ = true;

  // The engine's own components enter the engine's per-type lists here (the cameras, the
  // UI's canvases and hit targets), so that per-frame lookups never scan the scene. The
  // engine calls them right before OnEnable and right before OnDisable, whatever a
  // subclass does with those hooks.
  virtual void JoinEngineLists() {}
  virtual void LeaveEngineLists() {}

 private:
  friend class GameObject;
  friend class Engine;
  friend class Behaviour;
  using CopyFn = std::unique_ptr<Component> (*)(const Component&);

  GameObject* owner_ = nullptr;
  CopyFn copy_ = nullptr;
  std::uint32_t liveIndex_ = UINT32_MAX;  // slot in the engine's dense hook list
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;  // waits in the engine's list of Starts to run
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroying_ = false;
};

// Runs fn (a call of one of c's hooks); an exception is logged with the component's type
// and the hook's name and goes no further.
void ReportHookException(const Component& c, const char* hook);
template <class Fn>
void SafeInvoke(Component& c, const char* hook, Fn&& fn) {
  try {
    fn();
  } catch (...) {
    ReportHookException(c, hook);
  }
}

}  // namespace engine

// Component's template members need the whole GameObject.
#include "Engine/Core/GameObject.h"

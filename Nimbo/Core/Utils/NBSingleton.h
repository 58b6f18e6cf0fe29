#pragma once
// The one scene component of type T, found in the scene or created on first read. Base is
// the component class T derives through (a plain behaviour unless given).
#include <mutex>
#include <string>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Nimbo/Core/Utils/NBDiagnostics.h"

namespace Nimbo {

template <class T, class Base = engine::Behaviour>
class NBSingleton : public Base {
 public:
  // Main thread: touches scene objects. The lock is re-entrant because creating the
  // component runs its Awake, which may read Instance again.
  static T& Instance() {
    std::lock_guard lock(_lock);
    if (_instance && _instance->IsAlive()) return *_instance;
    _instance = nullptr;
    auto found = engine::Engine::Current().template FindObjectsOfType<T>();
    if (!found.empty()) {
      for (std::size_t i = 1; i < found.size(); ++i) engine::Destroy(found[i]);
      _instance = found.front();
      if (!_instance->transform().parent()) engine::DontDestroyOnLoad(&_instance->gameObject());
      return *_instance;
    }
    const std::string typeName = NBDiagnostics::ShortTypeName<T>();
    engine::Log::Info("[NBSingleton] An instance of " + typeName + " has been created.");
    auto* go = engine::GameObject::Create(typeName);
    T* created = go->template AddComponent<T>();
    if (!_instance) _instance = created;
    return *_instance;
  }

  // The current instance without finding or creating one.
  static T* InstanceOrNull() {
    std::lock_guard lock(_lock);
    return _instance && _instance->IsAlive() ? _instance : nullptr;
  }

  ~NBSingleton() override {
    std::lock_guard lock(_lock);
    if (_instance && static_cast<NBSingleton*>(_instance) == this) _instance = nullptr;
  }

 protected:
  NBSingleton() = default;
  NBSingleton(const NBSingleton& other) : Base(other) {}

 private:
  static inline T* _instance = nullptr;
  static inline std::recursive_mutex _lock;
};

}  // namespace Nimbo

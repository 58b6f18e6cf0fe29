/*
 * Gives the core classes their way into an Engine: each function is static and passes its call on
 * to the engine it is handed, with no state or checks of its own. The caller picks the engine, so
 * one that may run without an engine must test Engine::CurrentOrNull() before it forms the
 * reference. The accessors hand out references into the engine, so a write through them changes it
 * directly, and they must not be kept longer than it lives.
 */
#pragma once
// The engine's private machinery, for the classes that are the core's public face
// (GameObject, Transform, Behaviour, the object functions, Time, Input, Screen,
// SceneManager) and for them only: code outside Engine/Core uses those classes instead.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Engine/Core/Engine.h"

namespace engine {

class EngineInternals {
 public:
  static Engine::TimeState& Time(Engine& e) { return e.time_; }
  static Engine::InputState& Input(Engine& e) { return *e.input_; }
  static int& ScreenWidth(Engine& e) { return e.screenWidth_; }
  static int& ScreenHeight(Engine& e) { return e.screenHeight_; }

  static GameObject* NewGameObject(Engine& e, std::string name, Transform* parent, bool asTemplate) {
    return e.NewGameObject(std::move(name), parent, asTemplate);
  }
  static void OnComponentAttached(Engine& e, Component& c) { e.OnComponentAttached(c); }
  // wasActiveInHierarchy is the value from before the change, so the caller has to read it before
  // it touches the flag, as GameObject::SetActive does.
  static void OnActiveChanged(Engine& e, GameObject& root, bool wasActiveInHierarchy) {
    e.OnActiveChanged(root, wasActiveInHierarchy);
  }
  static void OnEnabledChanged(Engine& e, Component& c) { e.OnEnabledChanged(c); }
  static GameObject* FindGameObject(const Engine& e, std::string_view key, bool byTag) {
    return e.FindGameObject(key, byTag);
  }

  static void RequestDestroy(Engine& e, Object& obj, float delaySeconds) {
    e.RequestDestroy(obj, delaySeconds);
  }
  static void DestroyNow(Engine& e, Object& obj) { e.DestroyNow(obj); }
  static void MarkDontDestroyOnLoad(Engine& e, GameObject& root) { e.MarkDontDestroyOnLoad(root); }
  static GameObject* Clone(Engine& e, const GameObject& source, Transform* parent,
                           const Vector3* position, const Quaternion* rotation,
                           const Component* wanted, Component** match) {
    return e.Clone(source, parent, position, rotation, wanted, match);
  }

  static void RegisterScene(Engine& e, int buildIndex, std::string name, std::function<void()> builder) {
    e.RegisterScene(buildIndex, std::move(name), std::move(builder));
  }
  static bool RequestSceneLoad(Engine& e, int buildIndex, std::shared_ptr<AsyncOperation> op) {
    return e.RequestSceneLoad(buildIndex, std::move(op));
  }
};

}  // namespace engine

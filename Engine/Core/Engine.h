#pragma once
// The engine: owns the scene objects, scenes, clock, input, routines, tweens and the
// services (settings store, application facts, HTTP), and runs the frame loop.
//
// One frame (Step), in this order:
//   1. pending Start calls (objects created since the last Start pass)
//   2. fixed steps, 0..n of them for the frame's scaled time, each: FixedUpdate of all,
//      then every EngineSystem::FixedStep (the physics step and its contact callbacks)
//   3. input snapshot (queued pointer/key events), HTTP completions (a change of network
//      reachability to or from NotReachable switches the client offline or back first),
//      EngineSystem::BeforeUpdate
//   4. pending Start calls again (objects created by fixed steps or input handling)
//   5. Update
//   6. routines waiting on scaled time, real time, the next frame or a condition
//   7. tweens; a tween started by a completion, or by a routine whose timed wait ended
//      before the frame's clock got there, also runs the rest of this frame (FrameLag.h)
//   8. LateUpdate, then EngineSystem::AfterLateUpdate
//   9. routines waiting for the end of the frame
//  10. delayed destructions that are due, then the deferred destruction queue
//  11. a pending scene load (destroys the old scene, builds the new one: Awake/OnEnable)
//
// Destruction of a GameObject: OnDisable on every enabled component of the whole
// hierarchy (parent before children), routines stopped, then OnDestroy on every awoken
// component (parent before children); then the ids read as null and memory is freed.
// An exception thrown by any hook, routine or tween callback is logged as an error
// (naming the component's type and the hook) and the frame goes on.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Engine/Core/FrameLag.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Input.h"
#include "Engine/Core/ObjectRegistry.h"
#include "Engine/Core/RoutineScheduler.h"
#include "Engine/Core/Screen.h"
#include "Engine/Core/TweenPool.h"

namespace engine {

class SettingsStore;
class Application;
class HttpClient;
class AsyncOperation;

struct EngineConfig {
  // Empty: the default data folder (DataFolder::Resolve).
  std::filesystem::path dataFolder;
  std::uint32_t seed = 0x5EED1234u;
  // realtimeSinceStartup from the machine's steady clock instead of the sum of frame
  // times (which keeps headless runs reproducible).
  bool wallClock = false;
};

// Engine-wide machinery that hooks into the frame (physics registers one).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void FixedStep(float dt) {}
  virtual void BeforeUpdate() {}
  virtual void AfterLateUpdate() {}
  // Before the object's memory is freed (its hooks have run).
  virtual void OnObjectDestroyed(GameObject& obj) {}
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The running engine; throws std::logic_error when there is none.
  static Engine& Current();
  static Engine* CurrentOrNull() { return current_; }

  // One frame of `frameDeltaSeconds` unscaled seconds (see the order above).
  void Step(float frameDeltaSeconds);

  SettingsStore& settings() { return *settings_; }
  Application& application() { return *application_; }
  HttpClient& http() { return *http_; }
  const std::filesystem::path& dataFolder() const { return dataFolder_; }

  // Systems are found by their exact type (asked several times a frame: no dynamic_cast).
  template <class T>
    requires std::is_base_of_v<EngineSystem, T>
  T* AddSystem(std::unique_ptr<T> system) {
    T* raw = system.get();
    systems_.push_back(std::move(system));
    systemKeys_.push_back(SystemKey<T>());
    return raw;
  }
  template <class T>
  T* GetSystem() const {
    for (std::size_t i = 0; i < systemKeys_.size(); ++i) {
      if (systemKeys_[i] == SystemKey<T>()) return static_cast<T*>(systems_[i].get());
    }
    return nullptr;
  }

  // Hooks on every awoken component of live objects; pausing also saves the settings.
  void SetApplicationPause(bool paused);
  void SetApplicationFocus(bool focused);
  // OnApplicationQuit on all, saves the settings and raises the quit flag.
  void Quit();
  bool quitRequested() const { return quitRequested_; }

  // Components of live (not template) objects; inactive ones only when asked.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  // The same without building a list (per-frame callers): `visit(T&)` returns false to
  // stop early. It must not create or destroy objects.
  template <class T, class Visit>
  void VisitObjectsOfType(Visit visit, bool includeInactive = false) const;
  // Live objects (templates when asked), in no promised order.
  std::vector<GameObject*> AllGameObjects(bool includeTemplates = false) const;
  int gameObjectCount() const { return static_cast<int>(objects_.size()); }

  // Applies a requested scene load now instead of at the end of the frame (drivers).
  void ApplyPendingSceneLoad();

  // Read-only views for diagnostics and tests (ids resolve, routines can be counted).
  const ObjectRegistry& registry() const { return registry_; }
  const RoutineScheduler& routines() const { return routines_; }

  int activeSceneIndex() const { return activeScene_; }
  std::string activeSceneName() const;
  int sceneCount() const;
  bool HasScene(int buildIndex) const;

  // The frame clock's state (read through Time) and the input state (read through Input).
  struct TimeState {
    double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0;
    float timeScale = 1.f, fixedDeltaTime = 0.02f, maximumDeltaTime = 1.f / 3.f;
    double fixedAccumulator = 0;
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
    bool inLag = false;  // a FrameLagScope is open
    FrameLag lag;
  };
  struct InputState;

 private:
  // The core's public face (GameObject, Transform, Behaviour, Object, Time, Input, Screen,
  // SceneManager) reaches the machinery below through it; nothing else does.
  friend class EngineInternals;

  GameObject* NewGameObject(std::string name, Transform* parent, bool asTemplate);
  void OnComponentAttached(Component& c);
  void OnActiveChanged(GameObject& root, bool wasActiveInHierarchy);
  void OnEnabledChanged(Component& c);
  void RequestDestroy(Object& obj, float delaySeconds);
  void MarkDontDestroyOnLoad(GameObject& root) { root.dontDestroyOnLoad_ = true; }
  // The first live, active-in-hierarchy object with that name (or tag).
  GameObject* FindGameObject(std::string_view nameOrTag, bool byTag) const;
  void DestroyNow(Object& obj);
  GameObject* Clone(const GameObject& source, Transform* parent, const Vector3* position,
                    const Quaternion* rotation, const Component* wanted, Component** match);
  void RegisterScene(int buildIndex, std::string name, std::function<void()> builder);
  bool RequestSceneLoad(int buildIndex, std::shared_ptr<AsyncOperation> op);

  struct SceneEntry {
    std::string name;
    std::function<void()> builder;
  };
  struct DelayedDestroy {
    ObjectId id;
    double when;
  };

  template <class T>
  static const void* SystemKey() {
    static const char key = 0;
    return &key;
  }

  void RunStarts();
  template <class Hook>
  void ForEachLive(const char* hookName, Hook hook);
  void RunFixedSteps();
  void CompactLive();
  void ActivateDeferred();
  void BeginDeferral() { ++deferral_; }
  void EndDeferral();
  void AwakeAndEnable(Component& c);
  // Every OnEnable / OnDisable goes through these, so the engine's per-type lists follow.
  void RunOnEnable(Component& c);
  void RunOnDisable(Component& c);
  void ProcessDestroyQueue();
  void DestroyGameObjectNow(GameObject& go);
  void DestroyComponentNow(Component& c);
  void LoadSceneNow(int buildIndex);
  void DestroyAll(bool includeTemplates);
  void AddObject(GameObject& go);
  void RemoveObject(GameObject& go);
  void CollectSubtree(GameObject& go, std::vector<GameObject*>& out) const;

  static inline Engine* current_ = nullptr;

  std::filesystem::path dataFolder_;
  EngineConfig config_;
  ObjectRegistry registry_;
  RoutineScheduler routines_;
  TweenPool tweens_;
  TimeState time_;
  std::unique_ptr<InputState> input_;
  int screenWidth_ = Screen::kDefaultWidth, screenHeight_ = Screen::kDefaultHeight;

  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<Application> application_;
  std::unique_ptr<HttpClient> http_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::vector<const void*> systemKeys_;  // SystemKey of each system's type

  std::vector<std::unique_ptr<GameObject>> objects_;  // every live and template object
  // Dense list of awoken components for the per-frame hooks. Entries of destroyed
  // components become nullptr and are compacted after the pass, never swap-removed.
  std::vector<Component*> live_;
  std::size_t liveHoles_ = 0;
  int iterating_ = 0;
  std::vector<ObjectId> pendingStart_;
  std::vector<ObjectId> pendingStartScratch_;
  std::vector<ObjectId> deferredAwake_;  // components created inside a builder or copy
  // The lists of OnActiveChanged, one pair per nesting depth (a hook may switch another
  // object), kept so that pooling objects in steady frames allocates nothing.
  struct ActiveChangeLists {
    std::vector<GameObject*> subtree;
    std::vector<ObjectId> changed;
  };
  std::deque<ActiveChangeLists> activeChangeLists_;
  std::size_t activeChangeDepth_ = 0;
  int deferral_ = 0;
  std::vector<ObjectId> destroyQueue_;
  std::vector<DelayedDestroy> delayedDestroy_;
  std::vector<GameObject*> scratchSubtree_;

  std::vector<SceneEntry> scenes_;
  int activeScene_ = -1;
  int pendingScene_ = -1;
  std::shared_ptr<AsyncOperation> pendingAsync_;
  std::vector<std::shared_ptr<AsyncOperation>> superseded_;
  bool quitRequested_ = false;
  bool unreachable_ = false;  // the reachability last handed to the HTTP client
  double wallStart_ = 0;
};

template <class T, class Visit>
void Engine::VisitObjectsOfType(Visit visit, bool includeInactive) const {
  for (const auto& go : objects_) {
    if (go->isTemplate() || go->destroying_) continue;
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (int i = 0; i < go->componentCount(); ++i) {
      Component* c = go->GetComponentAt(i);
      if (c->destroying_) continue;
      if (!includeInactive && !c->enabled_) continue;
      if (auto* t = dynamic_cast<T*>(c)) {
        if (!visit(*t)) return;
      }
    }
  }
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  VisitObjectsOfType<T>([&out](T& t) {
    out.push_back(&t);
    return true;
  }, includeInactive);
  return out;
}

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
  T* found = nullptr;
  VisitObjectsOfType<T>([&found](T& t) {
    found = &t;
    return false;
  }, includeInactive);
  return found;
}

}  // namespace engine

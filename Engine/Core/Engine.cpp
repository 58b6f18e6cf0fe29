/*
 * Drives the life of objects and components: Step moves the clocks, runs waiting Starts, fixed
 * steps, Update, routines, tweens and LateUpdate, then destroys what was queued and last applies a
 * scene load. Hooks may create or destroy objects in the middle of a walk, so lists are walked by
 * index, objects are often held as ids and resolved again, and a destroyed component leaves a null
 * hole in live_ that is closed only once iterating_ is back to zero. Scenes and copies are built
 * under a deferral, which holds Awake back until the hierarchy is complete.
 */
#include "Engine/Core/Engine.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/CloneContext.h"
#include "Engine/Core/InputState.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Device/Application.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Storage/DataFolder.h"
#include "Engine/Storage/SettingsStore.h"

namespace engine {
namespace {
// The steady clock does not jump when the system time is changed.
double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

template <class T>
T* ResolveAs(const ObjectRegistry& reg, ObjectId id) {
  // dynamic_cast of null is null, so a stale id and an object of another type give the same
  // answer.
  return dynamic_cast<T*>(reg.Resolve(id));
}

GameObject* ResolveGameObject(const ObjectRegistry& reg, ObjectId id) {
  return ResolveAs<GameObject>(reg, id);
}
}  // namespace

// current_ is set last: if a step here throws, no half-built engine stays registered, and until
// then Current() throws.
Engine::Engine(EngineConfig config) : config_(std::move(config)) {
  if (current_) throw std::logic_error("an Engine is already running in this process");
  DataFolder folder(config_.dataFolder);
  dataFolder_ = folder.Path();
  Random::Shared().Seed(config_.seed);
  input_ = std::make_unique<InputState>();
  settings_ = std::make_unique<SettingsStore>(dataFolder_ / SettingsStore::kFileName);
  application_ = std::make_unique<Application>(dataFolder_);
  http_ = std::make_unique<HttpClient>();
  objects_.reserve(1024);
  live_.reserve(4096);
  pendingStart_.reserve(1024);
  pendingStartScratch_.reserve(1024);
  deferredAwake_.reserve(1024);
  destroyQueue_.reserve(256);
  delayedDestroy_.reserve(64);
  wallStart_ = WallSeconds();
  current_ = this;
}

Engine::~Engine() {
  // Objects go first, while tweens, routines and systems still exist, because their OnDisable and
  // OnDestroy hooks may use them. current_ stays set until the end for the same reason.
  DestroyAll(true);
  tweens_.KillAll();
  routines_.StopAll();
  systemKeys_.clear();  // first: a system going down no longer finds the others
  systems_.clear();
  current_ = nullptr;
}

Engine& Engine::Current() {
  if (!current_) throw std::logic_error("no Engine is running");
  return *current_;
}

// ---------------------------------------------------------------- frame loop

void Engine::Step(float frameDeltaSeconds) {
  if (iterating_ > 0) {
    Log::Error("Engine::Step called from inside a frame; ignored");
    return;
  }
  // Written as a comparison so that a NaN becomes 0 as well as a negative value.
  float dt = frameDeltaSeconds > 0.f ? frameDeltaSeconds : 0.f;
  TimeState& t = time_;
  ++t.frameCount;
  t.unscaledDeltaTime = dt;
  t.unscaledTime += dt;
  t.realtime = config_.wallClock ? WallSeconds() - wallStart_ : t.realtime + dt;
  application_->SetClockElapsed(t.realtime);
  // The cap comes before the scale and touches scaled time only. With a maximum of 0.1 and a scale
  // of 0.5, a frame of 0.4 s adds 0.4 to unscaledTime but 0.05 to time.
  t.deltaTime = std::min(dt, t.maximumDeltaTime) * t.timeScale;
  t.time += t.deltaTime;

  // Run ahead of the fixed steps so that components waiting since the last frame can take part in
  // them.
  RunStarts();
  RunFixedSteps();

  input_->BeginFrame();
  // A device without network fails its requests at once, as the game would see it.
  const bool unreachable =
      application_->internetReachability() == NetworkReachability::NotReachable;
  if (unreachable != unreachable_) {
    unreachable_ = unreachable;
    http_->SetOffline(unreachable);
  }
  http_->Poll();  // an idle Poll neither allocates nor blocks
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeforeUpdate();

  // A second pass, for components enabled by the fixed steps, the HTTP poll or the systems;
  // without it they would miss this frame's Update.
  RunStarts();
  ForEachLive("Update", [](Component& c) { c.Update(); });
  routines_.ResumeDue();
  tweens_.Step(t.deltaTime, t.unscaledDeltaTime, t.frameCount);
  ForEachLive("LateUpdate", [](Component& c) { c.LateUpdate(); });
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterLateUpdate();
  routines_.ResumeEndOfFrame();

  ProcessDestroyQueue();

  // An operation shows 0.3, 0.6 and 0.9 at the end of three Steps, and the scene is swapped at the
  // end of the fourth. A request without an operation is applied in the first Step that gets here.
  if (pendingAsync_ && pendingAsync_->framesLeft_ > 0) {
    --pendingAsync_->framesLeft_;
    pendingAsync_->progress_ = 0.9f * (1.f - static_cast<float>(pendingAsync_->framesLeft_) / 3.f);
  } else if (pendingScene_ >= 0) {
    ApplyPendingSceneLoad();
  }
}

void Engine::RunFixedSteps() {
  TimeState& t = time_;
  // Time short of a whole step is carried over: with a step of 0.02 and a delta of 0.05, two steps
  // run and 0.01 stays. The small tolerance below lets a remainder that rounding left just under a
  // step count as a full one.
  t.fixedAccumulator += t.deltaTime;
  // Read the step every time round: a FixedUpdate may change it.
  while (t.fixedAccumulator + 1e-7 >= t.fixedDeltaTime) {
    const float step = t.fixedDeltaTime;
    t.fixedAccumulator -= step;
    t.fixedTime += step;
    t.inFixedStep = true;
    ForEachLive("FixedUpdate", [](Component& c) { c.FixedUpdate(); });
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(step);
    t.inFixedStep = false;
  }
  // The tolerance can leave the accumulator a hair below zero.
  if (t.fixedAccumulator < 0) t.fixedAccumulator = 0;
}

template <class Hook>
void Engine::ForEachLive(const char* hookName, Hook hook) {
  ++iterating_;
  // New components land at the end and are not started yet, so they are skipped.
  for (std::size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    // A null slot is a component destroyed during a walk. The other two tests skip those that are
    // switched off and those still waiting for Start.
    if (!c || !c->enableCalled_ || !c->started_) continue;
    try {
      hook(*c);
    } catch (...) {
      ReportHookException(*c, hookName);
    }
  }
  --iterating_;
  CompactLive();
}

void Engine::CompactLive() {
  // Callers may ask at any point: inside a walk this does nothing, and the outermost walk closes
  // the holes when it ends.
  if (iterating_ > 0 || liveHoles_ == 0) return;
  std::size_t w = 0;
  for (std::size_t r = 0; r < live_.size(); ++r) {
    if (Component* c = live_[r]) {
      // The slot number must follow the move, since destruction uses it to clear the right entry.
      // In [A, null, B], B moves from slot 2 to slot 1, and the order of calls is kept.
      c->liveIndex_ = static_cast<std::uint32_t>(w);
      live_[w++] = c;
    }
  }
  live_.resize(w);
  liveHoles_ = 0;
}

void Engine::RunStarts() {
  ++iterating_;  // no compaction while Start hooks run
  // Starts that create objects get those objects started in a further round.
  for (int round = 0; round < 16 && !pendingStart_.empty(); ++round) {
    // Swapped out so that Start hooks can queue further components without disturbing the list
    // being walked. After 16 rounds the rest waits for the next call, which bounds a chain of
    // Starts that keeps creating objects.
    pendingStartScratch_.swap(pendingStart_);
    bool progress = false;
    for (std::size_t i = 0; i < pendingStartScratch_.size(); ++i) {
      ObjectId id = pendingStartScratch_[i];
      auto* c = ResolveAs<Component>(registry_, id);
      if (!c || c->started_ || c->destroying_) continue;
      c->startQueued_ = false;
      // Disabled or inactive since it was queued: enabling it queues it again, so a scene
      // full of switched-off parts costs nothing here frame after frame.
      if (!c->enableCalled_) continue;
      // Set before the hook, so a Start that throws is not tried again and the component still
      // gets its frame hooks.
      c->started_ = true;
      progress = true;
      SafeInvoke(*c, "Start", [c] { c->Start(); });
    }
    pendingStartScratch_.clear();
    if (!progress) break;
  }
  --iterating_;
  CompactLive();
}

// ---------------------------------------------------------------- objects

GameObject* Engine::NewGameObject(std::string name, Transform* parent, bool asTemplate) {
  std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
  GameObject* go = owned.get();
  // Anything created under a template becomes one too. Templates are never active in the
  // hierarchy, so their components get no Awake.
  go->template_ = asTemplate || (parent && parent->gameObject().template_);
  registry_.Register(*go);
  registry_.Register(go->transform_);
  // Remembered so that RemoveObject finds the entry without a search.
  go->listIndex_ = static_cast<std::uint32_t>(objects_.size());
  objects_.push_back(std::move(owned));
  if (parent) {
    go->transform_.parent_ = parent;
    parent->children_.push_back(&go->transform_);
  }
  go->activeInHierarchy_ =
      !go->template_ && go->activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  return go;
}

void Engine::RemoveObject(GameObject& go) {
  std::uint32_t i = go.listIndex_;
  if (i >= objects_.size() || objects_[i].get() != &go) return;
  // Swap-remove is fine here: this list is never walked while hooks run.
  std::unique_ptr<GameObject> dying = std::move(objects_[i]);
  if (i + 1 != objects_.size()) {
    objects_[i] = std::move(objects_.back());
    objects_[i]->listIndex_ = i;
  }
  objects_.pop_back();
}

std::vector<GameObject*> Engine::AllGameObjects(bool includeTemplates) const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (const auto& go : objects_) {
    if (go->destroying_ || (go->template_ && !includeTemplates)) continue;
    out.push_back(go.get());
  }
  return out;
}

GameObject* Engine::FindGameObject(std::string_view key, bool byTag) const {
  for (const auto& go : objects_) {
    // Templates are skipped by the same test, as they are never active. Among several matches the
    // first in list order wins, and removals change that order.
    if (go->destroying_ || !go->activeInHierarchy_) continue;
    if ((byTag ? go->tag : go->name) == key) return go.get();
  }
  return nullptr;
}

void Engine::OnComponentAttached(Component& c) {
  registry_.Register(c);
  GameObject& go = c.gameObject();
  // On an inactive object the component is only registered; OnActiveChanged awakes it when the
  // object first becomes active.
  if (go.template_ || go.destroying_ || !go.activeInHierarchy_) return;
  if (deferral_ > 0) {
    deferredAwake_.push_back(c.id());
  } else {
    AwakeAndEnable(c);
  }
}

void Engine::AwakeAndEnable(Component& c) {
  if (c.awoken_ || c.destroying_) return;
  // Marked before the hook, so an activity change made by Awake itself cannot awake the component
  // twice.
  c.awoken_ = true;
  // Components that decline frame hooks keep liveIndex_ at UINT32_MAX, which later tells
  // destruction that there is no slot to clear.
  if (c.TakesFrameHooks()) {
    c.liveIndex_ = static_cast<std::uint32_t>(live_.size());
    live_.push_back(&c);
  }
  // Taken beforehand, because after the hook c may be freed and must not be read until the id has
  // been resolved.
  const ObjectId id = c.id();
  SafeInvoke(c, "Awake", [&c] { c.Awake(); });
  // Awake may have destroyed or deactivated it.
  if (registry_.Resolve(id) != &c || c.destroying_) return;
  // enableCalled_ is tested too, as Awake may have switched the object off and on again and so had
  // OnEnable run already.
  if (c.enabled_ && !c.enableCalled_ && c.gameObject().activeInHierarchy_) {
    RunOnEnable(c);
  }
}

void Engine::RunOnEnable(Component& c) {
  // Set before the hook: if OnEnable disables its own component, OnEnabledChanged sees the flag
  // and runs the matching OnDisable.
  c.enableCalled_ = true;
  // Start is queued once even if the component is toggled several times before its turn.
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    pendingStart_.push_back(c.id());
  }
  c.JoinEngineLists();
  SafeInvoke(c, "OnEnable", [&c] { c.OnEnable(); });
}

void Engine::RunOnDisable(Component& c) {
  // Cleared first, so a hook that disables or destroys its own component does not cause a second
  // OnDisable.
  c.enableCalled_ = false;
  c.LeaveEngineLists();
  SafeInvoke(c, "OnDisable", [&c] { c.OnDisable(); });
}

void Engine::EndDeferral() {
  // Deferrals nest, for example a copy made by a scene builder; only the outermost end releases
  // the waiting Awakes.
  if (--deferral_ == 0) ActivateDeferred();
}

void Engine::ActivateDeferred() {
  std::vector<ObjectId> batch;
  // Taken out whole, because an Awake that makes a copy opens and closes a deferral of its own and
  // comes back here with a fresh list.
  batch.swap(deferredAwake_);
  for (ObjectId id : batch) {
    auto* c = ResolveAs<Component>(registry_, id);
    if (!c || !c->gameObject().activeInHierarchy_) continue;  // awakes when it first activates
    AwakeAndEnable(*c);
  }
  if (deferredAwake_.empty()) {
    batch.clear();
    deferredAwake_.swap(batch);  // keep the capacity
  }
}

void Engine::CollectSubtree(GameObject& go, std::vector<GameObject*>& out) const {
  // Parents are listed before their children. Activation relies on this to work out flags top
  // down, and destruction to free in reverse.
  out.push_back(&go);
  for (Transform* child : go.transform_.children_) CollectSubtree(child->gameObject(), out);
}

void Engine::OnActiveChanged(GameObject& root, bool wasActive) {
  Transform* parent = root.transform_.parent_;
  bool now = !root.template_ && root.activeSelf_ &&
             (!parent || parent->gameObject().activeInHierarchy_);
  if (now == wasActive && now == root.activeInHierarchy_) return;

  // A deque keeps the lists of outer calls in place when a hook nests a deeper one.
  if (activeChangeLists_.size() <= activeChangeDepth_) activeChangeLists_.emplace_back();
  ActiveChangeLists& lists = activeChangeLists_[activeChangeDepth_];
  // Gives the level back on return, even through an exception, so the lists can be reused by later
  // calls.
  struct Depth {
    std::size_t& depth;
    ~Depth() { --depth; }
  } depth{++activeChangeDepth_};
  std::vector<GameObject*>& subtree = lists.subtree;
  std::vector<ObjectId>& changed = lists.changed;
  subtree.clear();
  changed.clear();
  CollectSubtree(root, subtree);
  // Flags first (parents before children), then the hooks, by id: a hook may destroy.
  for (GameObject* go : subtree) {
    Transform* p = go->transform_.parent_;
    bool active = !go->template_ && go->activeSelf_ &&
                  (!p || p->gameObject().activeInHierarchy_);
    if (active != go->activeInHierarchy_) {
      go->activeInHierarchy_ = active;
      changed.push_back(go->id());
    }
  }
  for (ObjectId id : changed) {
    GameObject* go = ResolveGameObject(registry_, id);
    if (!go || go->destroying_) continue;
    // Read now and not when the list was made, since a hook of an earlier object may have switched
    // this one back.
    const bool active = go->activeInHierarchy_;
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      if (c->destroying_) continue;
      if (active) {
        if (!c->awoken_) {
          if (deferral_ > 0) {
            deferredAwake_.push_back(c->id());
          } else {
            AwakeAndEnable(*c);
          }
        } else if (c->enabled_ && !c->enableCalled_) {
          RunOnEnable(*c);
        }
      } else {
        if (c->enableCalled_) {
          RunOnDisable(*c);
        }
        if (auto* b = dynamic_cast<Behaviour*>(c); b && registry_.Resolve(b->id()) == b) {
          b->StopAllCoroutines();
        }
      }
      // A hook may have destroyed the object.
      if (ResolveGameObject(registry_, id) != go) break;
    }
  }
}

void Engine::OnEnabledChanged(Component& c) {
  // A component that has not had Awake needs nothing here: AwakeAndEnable reads enabled_ when its
  // time comes.
  if (!c.awoken_ || c.destroying_ || !c.gameObject().activeInHierarchy_) return;
  if (c.enabled_ && !c.enableCalled_) {
    RunOnEnable(c);
  } else if (!c.enabled_ && c.enableCalled_) {
    RunOnDisable(c);
  }
}

// ---------------------------------------------------------------- destruction

void Engine::RequestDestroy(Object& obj, float delaySeconds) {
  if (dynamic_cast<Transform*>(&obj)) {
    Log::Error("Destroying the Transform of \"" + obj.name +
               "\" is not allowed; destroy its GameObject instead");
    return;
  }
  if (delaySeconds > 0.f) {
    // The delay counts in scaled time, so it stands still while the time scale is 0. Only the id
    // is kept, and a target that dies earlier is skipped.
    delayedDestroy_.push_back({obj.id(), time_.time + delaySeconds});
  } else {
    destroyQueue_.push_back(obj.id());
  }
}

void Engine::DestroyNow(Object& obj) {
  if (auto* go = dynamic_cast<GameObject*>(&obj)) {
    DestroyGameObjectNow(*go);
  } else if (auto* c = dynamic_cast<Component*>(&obj)) {
    DestroyComponentNow(*c);
  } else {
    Log::Error("Destroying the Transform of \"" + obj.name +
               "\" is not allowed; destroy its GameObject instead");
  }
}

void Engine::ProcessDestroyQueue() {
  if (!delayedDestroy_.empty()) {
    std::size_t w = 0;
    for (std::size_t i = 0; i < delayedDestroy_.size(); ++i) {
      // Due entries move to the main queue and the others slide forward in place, keeping their
      // order. The tolerance stops rounding from delaying an entry by a frame.
      if (delayedDestroy_[i].when <= time_.time + 1e-6) {
        destroyQueue_.push_back(delayedDestroy_[i].id);
      } else {
        delayedDestroy_[w++] = delayedDestroy_[i];
      }
    }
    delayedDestroy_.resize(w);
  }
  // OnDestroy may queue more: they go in this same pass. The live list is compacted once
  // for the whole batch (once per object made unloading a scene quadratic).
  ++iterating_;
  for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
    // An id queued twice does no harm: it no longer resolves once the first entry has been
    // handled.
    if (Object* o = registry_.Resolve(destroyQueue_[i])) DestroyNow(*o);
  }
  --iterating_;
  destroyQueue_.clear();
  CompactLive();
}

void Engine::DestroyComponentNow(Component& c) {
  if (c.destroying_) return;
  // Set before the hooks, so a request to destroy the same component from OnDisable or OnDestroy
  // returns at once.
  c.destroying_ = true;
  const ObjectId id = c.id();
  if (c.enableCalled_) {
    RunOnDisable(c);
  }
  if (auto* b = dynamic_cast<Behaviour*>(&c)) b->StopAllCoroutines();
  if (c.awoken_) SafeInvoke(c, "OnDestroy", [&c] { c.OnDestroy(); });
  if (registry_.Resolve(id) != &c) return;  // freed meanwhile with its object
  if (c.liveIndex_ != UINT32_MAX) {
    // The slot must be emptied before the component is freed below, or a walk under way would
    // follow a dangling pointer.
    live_[c.liveIndex_] = nullptr;
    ++liveHoles_;
    c.liveIndex_ = UINT32_MAX;
  }
  registry_.Unregister(c);
  auto& list = c.owner_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&c](const auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);  // frees it
  CompactLive();
}

void Engine::DestroyGameObjectNow(GameObject& root) {
  if (root.destroying_) return;
  std::vector<GameObject*> subtree;
  CollectSubtree(root, subtree);
  std::vector<ObjectId> ids;
  ids.reserve(subtree.size());
  for (GameObject* go : subtree) {
    if (go->destroying_) continue;
    // The whole subtree is marked before a hook runs, so a hook that destroys another member of it
    // returns at once and cannot free memory this function still needs.
    go->destroying_ = true;
    ids.push_back(go->id());
  }
  ++iterating_;
  // OnDisable for the whole hierarchy, then OnDestroy, parents before children.
  for (ObjectId id : ids) {
    GameObject* go = ResolveGameObject(registry_, id);
    for (std::size_t i = 0; go && i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      if (c->enableCalled_) {
        RunOnDisable(*c);
      }
      if (auto* b = dynamic_cast<Behaviour*>(c)) b->StopAllCoroutines();
    }
  }
  for (ObjectId id : ids) {
    GameObject* go = ResolveGameObject(registry_, id);
    for (std::size_t i = 0; go && i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      if (c->destroying_) continue;
      c->destroying_ = true;
      if (auto* b = dynamic_cast<Behaviour*>(c)) b->StopAllCoroutines();  // started in OnDisable
      if (c->awoken_) SafeInvoke(*c, "OnDestroy", [c] { c->OnDestroy(); });
    }
  }
  // Objects a hook parented under a dying one go with it.
  for (ObjectId id : ids) {
    GameObject* go = ResolveGameObject(registry_, id);
    if (!go) continue;
    for (std::size_t i = 0; i < go->transform_.children_.size(); ++i) {
      GameObject& child = go->transform_.children_[i]->gameObject();
      if (!child.destroying_) {
        // live_ is not walked here, so this call's own hold on compaction is lifted for the nested
        // one. Walks further out still keep theirs.
        --iterating_;
        DestroyGameObjectNow(child);
        ++iterating_;
        // The loop's ++i wraps this largest value round to 0.
        i = static_cast<std::size_t>(-1);  // the list changed: start over
      }
    }
  }
  for (ObjectId id : ids) {
    if (GameObject* go = ResolveGameObject(registry_, id)) {
      // Systems are told while the object still resolves and its components still exist, so they
      // can look it up to drop what they hold.
      for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnObjectDestroyed(*go);
    }
  }
  // Ids read as null from here on; memory goes children first.
  if (GameObject* r = ResolveGameObject(registry_, ids.front()); r && r->transform_.parent_) {
    // Only the root is taken out of its parent's list, as that parent lives on; links inside the
    // subtree are cleared object by object below.
    r->transform_.parent_->RemoveChild(&r->transform_);
    r->transform_.parent_ = nullptr;
  }
  // Going backwards through a list with parents first frees children before their parents.
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    GameObject* go = ResolveGameObject(registry_, *it);
    if (!go) continue;
    for (auto& c : go->components_) {
      if (c->liveIndex_ != UINT32_MAX) {
        live_[c->liveIndex_] = nullptr;
        ++liveHoles_;
        c->liveIndex_ = UINT32_MAX;
      }
      registry_.Unregister(*c);
    }
    registry_.Unregister(go->transform_);
    registry_.Unregister(*go);
    go->transform_.children_.clear();
    go->transform_.parent_ = nullptr;
    RemoveObject(*go);
  }
  --iterating_;
  CompactLive();
}

void Engine::DestroyAll(bool includeTemplates) {
  std::vector<ObjectId> roots;
  for (const auto& go : objects_) {
    // Children are left out because they go with their root. The roots are noted as ids since the
    // hooks of one may destroy another.
    if (go->transform_.parent_ || go->destroying_) continue;
    if (go->template_ && !includeTemplates) continue;
    // With includeTemplates set, as when the engine shuts down, objects meant to outlive a scene
    // load go as well.
    if (go->dontDestroyOnLoad_ && !includeTemplates) continue;
    roots.push_back(go->id());
  }
  for (ObjectId id : roots) {
    if (GameObject* go = ResolveGameObject(registry_, id)) DestroyGameObjectNow(*go);
  }
}

// ---------------------------------------------------------------- copies

GameObject* Engine::Clone(const GameObject& source, Transform* parent, const Vector3* position,
                          const Quaternion* rotation, const Component* wanted,
                          Component** match) {
  // Awake must wait until all children are copied, references are redirected and the copy is in
  // place.
  BeginDeferral();
  GameObject* root = nullptr;
  {
    // The context lives in this inner block so that it has ended before the deferral does;
    // otherwise Refs copied by Awake hooks would be tracked as part of this copy.
    CloneContext ctx;
    struct Copier {
      Engine& engine;
      CloneContext& ctx;
      const Component* wanted;
      Component** match;

      GameObject* Copy(const GameObject& src, Transform* parent, std::string name) {
        GameObject* copy = engine.NewGameObject(std::move(name), parent, false);
        copy->tag = src.tag;
        copy->layer = src.layer;
        copy->activeSelf_ = src.activeSelf_;
        Transform* p = copy->transform_.parent_;
        // Worked out again because NewGameObject judged it before activeSelf_ was copied. An
        // inactive source would otherwise give an active copy.
        copy->activeInHierarchy_ = !copy->template_ && copy->activeSelf_ &&
                                   (!p || p->gameObject().activeInHierarchy_);
        copy->transform_.localPosition_ = src.transform_.localPosition_;
        copy->transform_.localRotation_ = src.transform_.localRotation_;
        copy->transform_.localScale_ = src.transform_.localScale_;
        copy->transform_.MarkDirty();
        ctx.Map(src, *copy);
        ctx.Map(src.transform_, copy->transform_);
        for (std::size_t i = 0; i < src.components_.size(); ++i) {
          const Component& sc = *src.components_[i];
          if (sc.destroying_ || !sc.copy_) continue;
          std::unique_ptr<Component> cc;
          // A copy constructor that throws costs the copy that one component; the rest is still
          // copied.
          try {
            cc = sc.copy_(sc);
          } catch (...) {
            ReportHookException(sc, "copy constructor");
            continue;
          }
          // The copy function is handed on, so the copy can itself be cloned later.
          Component* made = copy->AttachComponent(std::move(cc), sc.copy_);
          ctx.Map(sc, *made);
          // Gives the caller the copy's counterpart of the component it asked for.
          if (&sc == wanted && match) *match = made;
        }
        for (std::size_t i = 0; i < src.transform_.children_.size(); ++i) {
          const GameObject& child = src.transform_.children_[i]->gameObject();
          // Children keep their names; only the root gets the "(Clone)" suffix.
          if (!child.destroying_) Copy(child, &copy->transform_, child.name);
        }
        return copy;
      }
    };
    Copier copier{*this, ctx, wanted, match};
    root = copier.Copy(source, parent, source.name + "(Clone)");
    // Done after the last object, so a Ref to something copied later than its holder is redirected
    // too.
    ctx.Remap();
  }
  // These are world values, set over the copied local ones and before EndDeferral, so Awake
  // already sees the final place.
  if (position) root->transform_.SetPosition(*position);
  if (rotation) root->transform_.SetRotation(*rotation);
  EndDeferral();
  return root;
}

// ---------------------------------------------------------------- application

void Engine::SetApplicationPause(bool paused) {
  ++iterating_;
  for (std::size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    // Unlike the frame hooks, this one also reaches components whose Start has not run yet.
    if (c && c->enableCalled_) SafeInvoke(*c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
  }
  --iterating_;
  CompactLive();
  // Saved after the hooks, so settings they change while pausing are written too.
  if (paused) settings_->Save();
}

void Engine::SetApplicationFocus(bool focused) {
  ++iterating_;
  for (std::size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    if (c && c->enableCalled_) SafeInvoke(*c, "OnApplicationFocus", [c, focused] { c->OnApplicationFocus(focused); });
  }
  --iterating_;
  CompactLive();
}

void Engine::Quit() {
  ++iterating_;
  for (std::size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    if (c && c->enableCalled_) SafeInvoke(*c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
  }
  --iterating_;
  CompactLive();
  // As with pausing, the hooks have the last word before the settings are written.
  settings_->Save();
  application_->Quit();
  quitRequested_ = true;
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(int buildIndex, std::string name, std::function<void()> builder) {
  if (buildIndex < 0) {
    Log::Error("RegisterScene: negative build index for \"" + name + "\"");
    return;
  }
  if (static_cast<std::size_t>(buildIndex) >= scenes_.size()) {
    // Indexes skipped over become entries without a builder, which HasScene reports as missing.
    scenes_.resize(static_cast<std::size_t>(buildIndex) + 1);
  }
  scenes_[static_cast<std::size_t>(buildIndex)] = {std::move(name), std::move(builder)};
}

bool Engine::HasScene(int buildIndex) const {
  return buildIndex >= 0 && static_cast<std::size_t>(buildIndex) < scenes_.size() &&
         scenes_[static_cast<std::size_t>(buildIndex)].builder != nullptr;
}

// Counts gaps as well: registering index 3 alone gives 4.
int Engine::sceneCount() const { return static_cast<int>(scenes_.size()); }

std::string Engine::activeSceneName() const {
  return HasScene(activeScene_) ? scenes_[static_cast<std::size_t>(activeScene_)].name : std::string();
}

bool Engine::RequestSceneLoad(int buildIndex, std::shared_ptr<AsyncOperation> op) {
  if (!HasScene(buildIndex)) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded because it has not been registered");
    return false;
  }
  // A newer request replaces an older one; the older operation completes with it.
  if (pendingAsync_ && pendingAsync_ != op) superseded_.push_back(pendingAsync_);
  pendingScene_ = buildIndex;
  if (op) {
    op->buildIndex_ = buildIndex;
    // Step counts this down before loading. Handing in the operation already pending restarts its
    // countdown without marking it as replaced.
    op->framesLeft_ = 3;
    op->progress_ = 0.f;
  }
  pendingAsync_ = std::move(op);
  return true;
}

void Engine::ApplyPendingSceneLoad() {
  if (pendingScene_ < 0) return;
  int index = pendingScene_;
  // The request is taken out before the load, so another one made by the builder or by a dying
  // object is kept for a later Step.
  pendingScene_ = -1;
  std::shared_ptr<AsyncOperation> op = std::move(pendingAsync_);
  pendingAsync_.reset();
  LoadSceneNow(index);
  // Marked done only after the load, so whoever waits on a replaced operation finds the new scene
  // in place.
  for (auto& old : superseded_) {
    old->progress_ = 1.f;
    old->done_ = true;
  }
  superseded_.clear();
  if (op) {
    op->progress_ = 1.f;
    op->done_ = true;
  }
}

void Engine::LoadSceneNow(int buildIndex) {
  DestroyAll(false);
  // Comes after the destruction, which is what leaves tweens without a target.
  tweens_.PurgeDead();
  // Set before the builder runs, so it already sees its own scene as the active one.
  activeScene_ = buildIndex;
  // Copied: the builder may register scenes.
  std::function<void()> builder = scenes_[static_cast<std::size_t>(buildIndex)].builder;
  BeginDeferral();
  try {
    builder();
  } catch (const std::exception& e) {
    Log::Error("Exception in the builder of scene " + std::to_string(buildIndex) + ": " + e.what());
  } catch (...) {
    Log::Error("Exception in the builder of scene " + std::to_string(buildIndex));
  }
  // Reached after a failed builder too: what it had built by then is awoken, and the deferral
  // count stays balanced.
  EndDeferral();
}

}  // namespace engine

/*
 * Implements liveness checks, weak references and the free functions that copy and destroy scene
 * objects. A reference keeps a raw pointer beside an id, and the current registry decides at each
 * lookup whether the two still belong together. While a clone context is active, non-null
 * references report to it when copied, moved or assigned. The free functions check their argument,
 * then hand the work to EngineInternals.
 */
#include "Engine/Core/Object.h"

#include "Engine/Core/CloneContext.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/EngineInternals.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/ObjectRegistry.h"

namespace engine {

Object::~Object() = default;

bool Object::IsAlive() const {
  const ObjectRegistry* r = ObjectRegistry::Current();
  // Comparing with this also rejects an object that was never registered, such as a fresh copy,
  // which does not inherit an id.
  return r && r->Resolve(id_) == this;
}

// Reads the id through the pointer once, so obj must be null or still valid, and already
// registered if the reference is to resolve later.
RefBase::RefBase(Object* obj) : obj_(obj), id_(obj ? obj->id() : ObjectId{}) {}

void RefBase::Track() {
  if (obj_) {
    if (CloneContext* ctx = CloneContext::Active()) ctx->Track(*this);
  }
}

RefBase::RefBase(const RefBase& other) : obj_(other.obj_), id_(other.id_) { Track(); }

// A move leaves the source intact, and the new reference registers itself because tracking
// concerns each RefBase object, not its target.
RefBase::RefBase(RefBase&& other) noexcept : obj_(other.obj_), id_(other.id_) { Track(); }

RefBase& RefBase::operator=(const RefBase& other) {
  obj_ = other.obj_;
  id_ = other.id_;
  Track();
  return *this;
}

RefBase& RefBase::operator=(RefBase&& other) noexcept {
  obj_ = other.obj_;
  id_ = other.id_;
  Track();
  return *this;
}

RefBase::~RefBase() {
  if (CloneContext* ctx = CloneContext::Active(); ctx && obj_) ctx->Untrack(*this);
}

Object* RefBase::Resolve() const {
  if (!obj_) return nullptr;
  const ObjectRegistry* r = ObjectRegistry::Current();
  // obj_ may dangle here, so it is only compared, never dereferenced, until the registry confirms
  // it.
  return r && r->Resolve(id_) == obj_ ? obj_ : nullptr;
}

namespace {
Engine* RequireEngine(const char* what) {
  Engine* e = Engine::CurrentOrNull();
  if (!e) Log::Error(std::string(what) + " called without a running engine");
  return e;
}
}  // namespace

void Destroy(Object* obj) { Destroy(obj, 0.f); }

void Destroy(Object* obj, float delaySeconds) {
  // Null and already destroyed objects are ignored silently, so repeated calls do no harm.
  if (!obj || !obj->IsAlive()) return;
  if (Engine* e = RequireEngine("Destroy")) EngineInternals::RequestDestroy(*e, *obj, delaySeconds);
}

void DestroyImmediate(Object* obj) {
  if (!obj || !obj->IsAlive()) return;
  if (Engine* e = RequireEngine("DestroyImmediate")) EngineInternals::DestroyNow(*e, *obj);
}

void DontDestroyOnLoad(GameObject* obj) {
  if (!obj || !obj->IsAlive()) return;
  Transform& root = obj->transform().root();
  // A child cannot be kept on its own; the warning tells the caller that the whole hierarchy is
  // kept.
  if (&root != &obj->transform()) {
    Log::Warning("DontDestroyOnLoad on \"" + obj->name + "\", which is not a root: its root \"" +
                 root.gameObject().name + "\" survives scene loads");
  }
  EngineInternals::MarkDontDestroyOnLoad(Engine::Current(), root.gameObject());
}

GameObject* Instantiate(const GameObject* templ) {
  return Instantiate(templ, static_cast<Transform*>(nullptr));
}

GameObject* Instantiate(const GameObject* templ, Transform* parent) {
  if (!templ || !templ->IsAlive()) {
    Log::Error("Instantiate: the object to copy is null or destroyed");
    return nullptr;
  }
  Engine* e = RequireEngine("Instantiate");
  return e ? EngineInternals::Clone(*e, *templ, parent, nullptr, nullptr, nullptr, nullptr) : nullptr;
}

GameObject* Instantiate(const GameObject* templ, Vector3 position, Quaternion rotation) {
  return Instantiate(templ, position, rotation, nullptr);
}

GameObject* Instantiate(const GameObject* templ, Vector3 position, Quaternion rotation,
                        Transform* parent) {
  if (!templ || !templ->IsAlive()) {
    Log::Error("Instantiate: the object to copy is null or destroyed");
    return nullptr;
  }
  Engine* e = RequireEngine("Instantiate");
  return e ? EngineInternals::Clone(*e, *templ, parent, &position, &rotation, nullptr, nullptr) : nullptr;
}

Component* InstantiateComponent(const Component* c, const Vector3* position,
                                const Quaternion* rotation, Transform* parent) {
  if (!c || !c->IsAlive()) {
    Log::Error("Instantiate: the component to copy is null or destroyed");
    return nullptr;
  }
  Engine* e = RequireEngine("Instantiate");
  if (!e) return nullptr;
  Component* match = nullptr;
  // The whole GameObject is cloned; c says which component is wanted, and Clone reports its
  // counterpart through match, which otherwise stays null.
  EngineInternals::Clone(*e, c->gameObject(), parent, position, rotation, c, &match);
  return match;
}

}  // namespace engine

#include "Engine/UI/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Engine/Core/Input.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Selectable.h"

namespace engine {
namespace {

// Walks the components by index; asked only of objects under the pointer.
bool HasHitTarget(const GameObject& go) {
  for (int i = 0; i < go.componentCount(); ++i) {
    Component* c = go.GetComponentAt(i);
    if (auto* g = dynamic_cast<Graphic*>(c); g && g->raycastTarget && g->enabled()) return true;
    if (auto* s = dynamic_cast<Selectable*>(c); s && s->enabled()) return true;
  }
  return false;
}

Selectable* EnabledSelectable(const GameObject& go) {
  for (int i = 0; i < go.componentCount(); ++i) {
    if (auto* s = dynamic_cast<Selectable*>(go.GetComponentAt(i)); s && s->enabled()) return s;
  }
  return nullptr;
}

// Hit objects of one canvas in drawing order (parents before children, siblings in order).
// `point` is the pointer on the canvas plane in world space.
void CollectHits(Transform& t, Vector3 point, std::vector<GameObject*>& out) {
  GameObject& go = t.gameObject();
  if (!go.activeInHierarchy()) return;
  // This runs for every UI object every frame: the rectangle first, the components only
  // for the few objects under the pointer.
  if (const RectTransform* rt = RectTransform::OfActive(t); rt && rt->mayHoldHitTarget()) {
    rt->Sync();
    const Vector3 local = rt->WorldToLocalPoint(point);
    const Rect r = rt->rect();
    if (local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax() &&
        HasHitTarget(go)) {
      out.push_back(&go);
    }
  }
  for (Transform* child : t.children()) CollectHits(*child, point, out);
}

}  // namespace

EventSystem& EventSystem::Install(Engine& engine) {
  if (EventSystem* es = engine.GetSystem<EventSystem>()) return *es;
  return *engine.AddSystem(std::make_unique<EventSystem>());
}

EventSystem* EventSystem::current() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->GetSystem<EventSystem>() : nullptr;
}

void EventSystem::RaycastAll(Vector2 screen, std::vector<UIRaycastResult>& results) {
  if (EventSystem* es = current()) {
    es->RaycastInto(screen, results);
    return;
  }
  EventSystem scratch;  // no canvas has installed one yet
  scratch.RaycastInto(screen, results);
}

void EventSystem::RaycastInto(Vector2 screen, std::vector<UIRaycastResult>& results) {
  results.clear();
  // Scratch lists are members so that a steady frame with canvases does not allocate.
  std::vector<CanvasHit>& canvases = canvasScratch_;
  canvases.clear();
  const Camera* cam = nullptr;
  bool camLooked = false;
  for (Canvas* c : canvases_) {
    if (!c->isRootCanvas()) continue;
    if (c->isScreenSpace()) {
      c->ApplyScreenPlacement();
      canvases.push_back({c, {screen.x, screen.y, c->transform().position().z}, 0.f});
      continue;
    }
    if (!camLooked) {
      cam = Camera::main();
      camLooked = true;
    }
    if (!cam) continue;
    const Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0.f});
    const Transform& ct = c->transform();
    const Vector3 n = ct.forward();
    const float denom = Vector3::Dot(ray.direction, n);
    if (std::fabs(denom) < 1e-6f) continue;
    const float d = Vector3::Dot(ct.position() - ray.origin, n) / denom;
    if (d < 0.f || d > cam->farClipPlane) continue;
    canvases.push_back({c, ray.GetPoint(d), d});
  }
  // Screen canvases over world ones; higher sorting order first; nearer world canvas
  // first; ties keep the engine's order.
  auto before = [](const CanvasHit& a, const CanvasHit& b) {
    const bool sa = a.canvas->isScreenSpace(), sb = b.canvas->isScreenSpace();
    if (sa != sb) return sa;
    if (a.canvas->sortingOrder != b.canvas->sortingOrder) {
      return a.canvas->sortingOrder > b.canvas->sortingOrder;
    }
    return !sa && a.distance < b.distance;
  };
  // A stable insertion sort: a handful of canvases, and std::stable_sort would allocate.
  for (std::size_t i = 1; i < canvases.size(); ++i) {
    const CanvasHit item = canvases[i];
    std::size_t j = i;
    for (; j > 0 && before(item, canvases[j - 1]); --j) canvases[j] = canvases[j - 1];
    canvases[j] = item;
  }
  std::vector<GameObject*>& hits = objectScratch_;
  for (const CanvasHit& e : canvases) {
    hits.clear();
    CollectHits(e.canvas->transform(), e.point, hits);
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) results.push_back({*it, e.canvas, e.distance});
  }
}

void EventSystem::AddCanvas(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) {
    canvases_.push_back(&canvas);
  }
}

void EventSystem::RemoveCanvas(Canvas& canvas) {
  // Kept in order (ties in drawing order follow it), never swap-removed.
  std::erase(canvases_, &canvas);
}

Selectable* EventSystem::HandlerFor(GameObject& hit) {
  for (Transform* t = &hit.transform(); t; t = t->parent()) {
    if (Selectable* s = EnabledSelectable(t->gameObject())) return s;
    if (RectTransform::CanvasAt(*t)) {
      // Events stop at the canvas; a parent canvas still counts for nested canvases.
      const Transform* p = t->parent();
      while (p && !RectTransform::CanvasAt(*p)) p = p->parent();
      if (!p) break;
    }
  }
  return nullptr;
}

bool EventSystem::IsPointerOverGameObject() {
  EventSystem* es = current();
  if (es && es->processedFrame_ == Time::frameCount() && es->overUI_) return true;
  const Vector3 p = Input::mousePosition();
  if (es) {
    es->RaycastInto({p.x, p.y}, es->hits_);
    return !es->hits_.empty();
  }
  std::vector<UIRaycastResult> scratch;
  RaycastAll({p.x, p.y}, scratch);
  return !scratch.empty();
}

GameObject* EventSystem::currentSelectedGameObject() {
  EventSystem* es = current();
  InputField* f = es ? es->focused_.get() : nullptr;
  return f ? &f->gameObject() : nullptr;
}

void EventSystem::SetFocus(InputField* field) {
  Engine* e = Engine::CurrentOrNull();
  if (!e || !field) return;
  EventSystem& es = Install(*e);
  InputField* old = es.focused_.get();
  es.focused_ = field;
  if (old && old != field) old->DeactivateInputField();
}

void EventSystem::ClearFocus(InputField* field) {
  EventSystem* es = current();
  if (es && es->focused_.get() == field) es->focused_ = nullptr;
}

void EventSystem::Process() {
  const Vector3 p3 = Input::mousePosition();
  const Vector2 pos{p3.x, p3.y};
  RaycastInto(pos, hits_);
  overUI_ = !hits_.empty();
  processedFrame_ = Time::frameCount();
  Selectable* top = hits_.empty() ? nullptr : HandlerFor(*hits_.front().gameObject);

  if (Input::GetMouseButtonDown(0)) {
    pressOverUI_ = overUI_;
    pressed_ = top;
    InputField* f = focused_.get();
    if (f && static_cast<Selectable*>(f) != top) {
      SafeInvoke(*f, "DeactivateInputField", [f] { f->DeactivateInputField(); });
    }
    if (top) SafeInvoke(*top, "OnPointerDown", [top, pos] { top->OnPointerDown(pos); });
  } else if (Input::GetMouseButton(0)) {
    if (Selectable* s = pressed_.get()) SafeInvoke(*s, "OnDrag", [s, pos] { s->OnDrag(pos); });
  }
  if (Input::GetMouseButtonUp(0)) {
    Selectable* s = pressed_.get();
    pressed_ = nullptr;
    // The handler under the pointer now: the press may have changed the hierarchy.
    RaycastInto(pos, hits_);
    Selectable* under = hits_.empty() ? nullptr : HandlerFor(*hits_.front().gameObject);
    if (s && s == under) SafeInvoke(*s, "OnPointerClick", [s] { s->OnPointerClick(); });
  }

  if (InputField* f = focused_.get()) {
    if (!f->IsInteractable()) {
      SafeInvoke(*f, "DeactivateInputField", [f] { f->DeactivateInputField(); });
    } else {
      std::string typed = Input::inputString();
      if (Input::GetKeyDown(KeyCode::Backspace) && typed.find('\b') == std::string::npos) typed += '\b';
      if (Input::GetKeyDown(KeyCode::Return) && typed.find_first_of("\r\n") == std::string::npos) typed += '\n';
      if (!typed.empty()) SafeInvoke(*f, "ProcessTyped", [f, &typed] { f->ProcessTyped(typed); });
    }
  }
}

}  // namespace engine

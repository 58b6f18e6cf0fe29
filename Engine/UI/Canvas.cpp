/*
 * Works out how many units a canvas spans and keeps a root screen canvas pinned over the screen.
 * The scale factor determines the size, and ApplyScreenPlacement writes both into the rectangle
 * and the Transform. Awake makes sure a rectangle exists and links the canvas to it, while joining
 * and leaving the engine lists decides whether pointer casts consider the canvas.
 */
#include "Engine/UI/Canvas.h"

#include <cmath>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Screen.h"
#include "Engine/Core/Transform.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/EventSystem.h"

namespace engine {

// Blending in log space treats doubling and halving evenly. With a 1080x1920 reference, a
// 2160x1920 screen and a match of 0.5, the logs are 1 and 0, giving 2^0.5, about 1.41.
float Canvas::scaleFactor() const {
  if (!scaleWithScreenSize) return constantScaleFactor;
  if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f) return 1.f;
  const float logW = std::log2(static_cast<float>(Screen::width()) / referenceResolution.x);
  const float logH = std::log2(static_cast<float>(Screen::height()) / referenceResolution.y);
  const float m = Mathf::Clamp01(matchWidthOrHeight);
  return std::exp2(logW + (logH - logW) * m);
}

Vector2 Canvas::size() const {
  if (!isScreenSpace()) return rectTransform().size();
  const float s = scaleFactor();
  return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

bool Canvas::isRootCanvas() const {
  // Asked for every enabled canvas every frame. Above an active canvas every object is
  // active, so one without an enabled rectangle holds no canvas.
  const bool active = gameObject().activeInHierarchy();
  for (const Transform* t = transform().parent(); t; t = t->parent()) {
    if (active && !RectTransform::OfActive(*t)) continue;
    if (RectTransform::CanvasAt(*t)) return false;
  }
  return true;
}

Canvas* Canvas::rootCanvas() {
  // Each canvas found higher up replaces the last, so the topmost wins; with none above, the
  // canvas is its own root.
  Canvas* root = this;
  for (const Transform* t = transform().parent(); t; t = t->parent()) {
    if (Canvas* c = RectTransform::CanvasAt(*t)) root = c;
  }
  return root;
}

RectTransform& Canvas::rectTransform() const {
  GameObject& go = gameObject();
  if (RectTransform* rt = RectTransform::Of(transform())) return *rt;
  // A missing rectangle is added here, so even this const call can change the object.
  return *go.AddComponent<RectTransform>();
}

void Canvas::ApplyScreenPlacement() const {
  if (!isScreenSpace() || !isRootCanvas()) return;
  RectTransform& rt = rectTransform();
  const Vector2 s = size();
  rt.anchorMin = rt.anchorMax = Vector2::zero;
  rt.pivot = {0.5f, 0.5f};
  rt.sizeDelta = s;
  Transform& t = transform();
  const float f = scaleFactor();
  const Vector3 centre{static_cast<float>(Screen::width()) * 0.5f,
                       static_cast<float>(Screen::height()) * 0.5f, 0.f};
  const Vector3 p = t.position();
  // Pointer casts call this repeatedly, so the Transform is written only where a value differs.
  if (p.x != centre.x || p.y != centre.y || p.z != centre.z) t.SetPosition(centre);
  if (t.rotation() != Quaternion::identity) t.SetRotation(Quaternion::identity);
  const Transform* parent = t.parent();
  const Vector3 ps = parent ? parent->lossyScale() : Vector3::one;
  // Dividing by the parent's scale makes the world scale come out as f: a factor of 1.5 under a
  // parent scaled by 2 needs a local 0.75.
  const Vector3 want{f / ps.x, f / ps.y, f / ps.z};
  const Vector3 ls = t.localScale();
  if (ls.x != want.x || ls.y != want.y || ls.z != want.z) t.SetLocalScale(want);
}

void Canvas::Awake() {
  RectTransform& rt = rectTransform();
  if (!rt.canvasHere_) rt.canvasHere_ = this;
  ApplyScreenPlacement();
  if (Engine* e = Engine::CurrentOrNull()) EventSystem::Install(*e);
}

void Canvas::JoinEngineLists() {
  if (Engine* e = Engine::CurrentOrNull()) EventSystem::Install(*e).AddCanvas(*this);
}

void Canvas::LeaveEngineLists() {
  // Uses current() rather than Install, so leaving never creates an event system.
  if (EventSystem* es = EventSystem::current()) es->RemoveCanvas(*this);
}

}  // namespace engine

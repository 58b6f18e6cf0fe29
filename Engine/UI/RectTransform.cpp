/*
 * Computes a rectangle's size and place from its parent's and keeps the anchored position and the
 * Transform in agreement. Sync does this from the root down, and the corner, canvas and screen
 * queries call it before measuring. While it is in the engine lists, the rectangle is linked from
 * its Transform and remembers the canvas on its object and whether the object may be hit, which
 * spares lookups a component search.
 */
#include "Engine/UI/RectTransform.h"

#include <algorithm>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/Selectable.h"

namespace engine {

RectLayout RectLayout::Stretch(float inset) {
  RectLayout l;
  l.anchorMin = {0.f, 0.f};
  l.anchorMax = {1.f, 1.f};
  // A negative sizeDelta shrinks the stretched size: in a parent 100 wide, an inset of 10 gives
  // -20 and a width of 80.
  l.sizeDelta = {-2.f * inset, -2.f * inset};
  return l;
}

RectLayout RectLayout::At(Vector2 anchor, Vector2 offset, Vector2 size) {
  RectLayout l;
  // Equal anchors cancel the parent's share in size(), so sizeDelta is the actual size.
  l.anchorMin = anchor;
  l.anchorMax = anchor;
  l.anchoredPosition = offset;
  l.sizeDelta = size;
  return l;
}

namespace {

Canvas* CanvasOn(const Transform& t) { return RectTransform::CanvasAt(t); }

Rect Bounding(const Vector2 (&pts)[4]) {
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (const Vector2& p : pts) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

RectTransform* RectTransform::Of(const Transform& t) {
  // The link on the Transform is the quick route; a rectangle outside the engine lists is found by
  // the component search below.
  if (RectTransform* rt = OfActive(t)) return rt;
  return t.gameObject().GetComponent<RectTransform>();
}

Vector3 RectTransform::WorldToLocalPoint(Vector3 world) const {
  const Transform& t = transform();
  const Matrix4x4& m = t.localToWorldMatrix();  // brings worldVersion_ up to date
  // The inverse is kept until the Transform's version changes, so repeated tests against a still
  // rectangle cost one inversion.
  if (!inverse_.valid || inverse_.version != t.worldVersion_) {
    inverse_.matrix = m.inverse();
    inverse_.version = t.worldVersion_;
    inverse_.valid = true;
  }
  return inverse_.matrix.MultiplyPoint3x4(world);
}

Canvas* RectTransform::CanvasAt(const Transform& t) {
  if (const RectTransform* rt = OfActive(t)) return rt->canvasHere_.get();
  return t.gameObject().GetComponent<Canvas>();
}

void RectTransform::JoinEngineLists() {
  // Components added later tell the rectangle themselves (NoteHitCandidate, Canvas::Awake).
  transform().rectangle_ = this;
  const GameObject& go = gameObject();
  // Both cached answers are reset and rebuilt, because components may have changed while the
  // rectangle was out of the lists. The first canvas found is kept.
  mayHoldHitTarget_ = false;
  canvasHere_ = nullptr;
  for (int i = 0; i < go.componentCount(); ++i) {
    Component* c = go.GetComponentAt(i);
    if (dynamic_cast<const Graphic*>(c) || dynamic_cast<const Selectable*>(c)) mayHoldHitTarget_ = true;
    if (auto* canvas = dynamic_cast<Canvas*>(c); canvas && !canvasHere_) canvasHere_ = canvas;
  }
}

void RectTransform::LeaveEngineLists() {
  // Clears the link only if it is still this rectangle's own, so another one that has taken it
  // over stays linked.
  if (transform().rectangle_ == this) transform().rectangle_ = nullptr;
}

RectTransform* RectTransform::parentRect() const {
  Transform* p = transform().parent();
  return p ? Of(*p) : nullptr;
}

Canvas* RectTransform::canvas() const {
  // The walk starts at this object and goes on past each canvas, so the outermost one is returned,
  // or null without one.
  Canvas* root = nullptr;
  for (const Transform* t = &transform(); t; t = t->parent()) {
    if (Canvas* c = CanvasOn(*t)) root = c;
  }
  return root;
}

Vector2 RectTransform::size() const {
  Vector2 s = sizeDelta;
  if (const RectTransform* p = parentRect()) {
    const Vector2 ps = p->size();
    // The parent contributes the span between the anchors: 200 wide with anchors 0.25 and 0.75
    // gives 100, and a sizeDelta of 10 makes it 110.
    s.x += ps.x * (anchorMax.x - anchorMin.x);
    s.y += ps.y * (anchorMax.y - anchorMin.y);
  }
  return s;
}

Rect RectTransform::rect() const {
  const Vector2 s = size();
  // The local origin is the pivot: a width of 100 with pivot 0.25 runs from -25 to 75.
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const {
  // The pivot picks a point between the anchors, which is where an anchored position of zero lies.
  // With anchors 0 and 1, pivot 0.25 and a parent running from -100 to 100, that is -50.
  const float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
  const float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
  return {parent.x + parent.width * ax, parent.y + parent.height * ay};
}

void RectTransform::Sync() const {
  if (Canvas* c = CanvasOn(transform()); c && c->isRootCanvas()) {
    c->ApplyScreenPlacement();
    return;
  }
  const RectTransform* parent = parentRect();
  if (!parent) return;  // not under a rectangle: the Transform alone places it
  // The parent goes first because syncing a root screen canvas sets the size that the reference
  // point below depends on.
  parent->Sync();
  const Vector2 ref = AnchorReference(parent->rect());
  const Vector3 local = transform().localPosition();
  auto& self = const_cast<RectTransform&>(*this);
  if (placed_ && (local.x != written_.x || local.y != written_.y)) {
    // Moved through its Transform since the last sync: adopt that position.
    self.anchoredPosition_ = {local.x - ref.x, local.y - ref.y};
  }
  const Vector2 want = ref + anchoredPosition_;
  // If only the reference moved, as when the parent is resized, the Transform follows it. Depth is
  // left as it was.
  if (!placed_ || want.x != local.x || want.y != local.y) {
    transform().SetLocalPosition({want.x, want.y, local.z});
  }
  // Remembered so that the next Sync can tell a move made through the Transform from its own
  // write.
  written_ = want;
  placed_ = true;
}

Vector2 RectTransform::anchoredPosition() const {
  Sync();
  return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
  Sync();
  anchoredPosition_ = p;
  placed_ = false;  // the anchoring wins over the Transform now
  Sync();
}

void RectTransform::Apply(const RectLayout& layout) {
  Sync();
  anchorMin = layout.anchorMin;
  anchorMax = layout.anchorMax;
  sizeDelta = layout.sizeDelta;
  pivot = layout.pivot;
  anchoredPosition_ = layout.anchoredPosition;
  // As in SetAnchoredPosition, this makes Sync write the new layout out instead of adopting the
  // position it finds.
  placed_ = false;
  Sync();
}

void RectTransform::GetWorldCorners(Vector3 (&corners)[4]) const {
  Sync();
  const Rect r = rect();
  const Transform& t = transform();
  // The order is lower left, upper left, upper right, lower right in local space.
  corners[0] = t.TransformPoint({r.xMin(), r.yMin(), 0.f});
  corners[1] = t.TransformPoint({r.xMin(), r.yMax(), 0.f});
  corners[2] = t.TransformPoint({r.xMax(), r.yMax(), 0.f});
  corners[3] = t.TransformPoint({r.xMax(), r.yMin(), 0.f});
}

Rect RectTransform::GetCanvasRect() const {
  Vector3 w[4];
  GetWorldCorners(w);
  Canvas* c = canvas();
  if (!c) {
    const Vector2 pts[4] = {{w[0].x, w[0].y}, {w[1].x, w[1].y}, {w[2].x, w[2].y}, {w[3].x, w[3].y}};
    return Bounding(pts);
  }
  const Transform& ct = c->transform();
  const Rect cr = c->rectTransform().rect();
  Vector2 pts[4];
  for (int i = 0; i < 4; ++i) {
    const Vector3 l = ct.InverseTransformPoint(w[i]);
    // Subtracting the canvas rectangle's corner measures from its lower left: on a canvas 100 wide
    // with a centred pivot, local -20 becomes 30.
    pts[i] = {l.x - cr.x, l.y - cr.y};
  }
  return Bounding(pts);
}

Rect RectTransform::GetScreenRect() const {
  Vector3 w[4];
  GetWorldCorners(w);
  Canvas* c = canvas();
  Vector2 pts[4];
  // World space under a root screen canvas is already pixels, so only world canvases are
  // projected. Without a canvas or a main camera, world x and y are used as they are.
  const Camera* cam = (c && !c->isScreenSpace()) ? Camera::main() : nullptr;
  for (int i = 0; i < 4; ++i) {
    const Vector3 s = cam ? cam->WorldToScreenPoint(w[i]) : w[i];
    pts[i] = {s.x, s.y};
  }
  return Bounding(pts);
}

}  // namespace engine

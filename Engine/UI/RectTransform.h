#pragma once
// The rectangle of a UI object in its canvas, anchored to its parent's rectangle like the
// engine the game targets: anchorMin/anchorMax are fractions of the parent rectangle,
// anchoredPosition is the pivot's offset from the anchor point, sizeDelta is added to the
// anchors' span, all in canvas units.
//
// The object's Transform and the rectangle agree: its localPosition is the pivot relative
// to the parent's pivot (canvas units). A screen canvas is placed so that world
// coordinates are screen pixels (origin bottom left), so a UI object's transform position
// is the screen point of its pivot, and code may move UI by Transform (tweens, "place at
// the screen point of ..."): whichever of Transform and anchoredPosition changed last
// wins, the other is brought in line when the rectangle is next read (and once a frame).
#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Transform.h"

namespace engine {

class Canvas;

// A rectangle's anchoring in one value, for the UI builders.
struct RectLayout {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100.f, 100.f};
  Vector2 pivot{0.5f, 0.5f};

  // Fills the parent, inset by `inset` canvas units on every side.
  static RectLayout Stretch(float inset = 0.f);
  // A fixed-size box whose pivot is `offset` away from the parent's point `anchor` (0..1).
  static RectLayout At(Vector2 anchor, Vector2 offset, Vector2 size);
  static RectLayout Centered(Vector2 size, Vector2 offset = {}) { return At({0.5f, 0.5f}, offset, size); }
};

class RectTransform : public Component {
 public:
  bool TakesFrameHooks() const override { return false; }
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100.f, 100.f};

  RectTransform() = default;
  RectTransform(const RectTransform&) = default;

  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(Vector2 p);
  void Apply(const RectLayout& layout);

  // Width and height in canvas units.
  Vector2 size() const;
  // The rectangle in the object's own space, relative to its pivot.
  Rect rect() const;
  // The rectangle in its root canvas, in canvas units, origin at the canvas' bottom left
  // (the bounding box when rotated or scaled).
  Rect GetCanvasRect() const;
  // In screen pixels, origin bottom left: exact for screen canvases, through the main
  // camera for world canvases.
  Rect GetScreenRect() const;
  // World corners: bottom left, top left, top right, bottom right.
  void GetWorldCorners(Vector3 (&corners)[4]) const;

  // The root canvas this rectangle belongs to; nullptr outside any canvas.
  Canvas* canvas() const;

  // The rectangle of the object of `t`, nullptr when it has none.
  static RectTransform* Of(const Transform& t);
  // The same for the per-frame walks over active objects: no search, only the rectangle
  // of an active object whose rectangle is enabled (any other answers nullptr).
  static RectTransform* OfActive(const Transform& t) {
    return static_cast<RectTransform*>(t.rectangle_);
  }
  // A world point in the object's space, as Transform::InverseTransformPoint, with the
  // inverse kept until the object moves (the pointer cast asks it of every rectangle).
  Vector3 WorldToLocalPoint(Vector3 world) const;

  // The Canvas on the object of `t` (in any state), nullptr when there is none.
  static Canvas* CanvasAt(const Transform& t);

  // The object may hold a hit target: it has (or had) a Graphic or a Selectable since the
  // rectangle was last enabled. Never false for an object that has one, so the pointer
  // cast looks closer only at those, and only when the pointer is inside the rectangle.
  bool mayHoldHitTarget() const { return mayHoldHitTarget_; }
  // Brings Transform and anchoring in line (see the header note); cheap when nothing moved.
  void Sync() const;

 protected:
  void JoinEngineLists() override;
  void LeaveEngineLists() override;

 private:
  friend class Canvas;
  friend class Graphic;
  friend class Selectable;
  // A Graphic or Selectable of this object was enabled.
  void NoteHitCandidate() { mayHoldHitTarget_ = true; }
  RectTransform* parentRect() const;
  Vector2 AnchorReference(const Rect& parent) const;

  Vector2 anchoredPosition_;
  mutable Vector2 written_;  // the localPosition x/y last written by Sync
  mutable bool placed_ = false;
  bool mayHoldHitTarget_ = false;
  Ref<Canvas> canvasHere_;  // the object's Canvas, kept while the rectangle is enabled
  // Belongs to this object's pose: a copy starts without it.
  struct InverseCache {
    Matrix4x4 matrix;
    std::uint32_t version = 0;
    bool valid = false;
    InverseCache() = default;
    InverseCache(const InverseCache&) {}
    InverseCache& operator=(const InverseCache&) {
      valid = false;
      return *this;
    }
  };
  mutable InverseCache inverse_;
};

}  // namespace engine

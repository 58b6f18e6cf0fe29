#pragma once
// The base of controls the pointer operates (Button, Toggle, Slider, InputField). The
// event system hands each pointer press, drag and click to the first Selectable at or
// above the control that was hit; a Selectable that is not interactable takes the event
// and does nothing, so it never falls through to the world or to controls below.
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"

namespace engine {

class Graphic;
class RectTransform;

class Selectable : public Behaviour {
 public:
  bool TakesFrameHooks() const override { return false; }
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // the graphic the front-end tints by state
  Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

  // Interactable, enabled and on an active object.
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  RectTransform* rectTransform() const;

  // Pointer events from the event system (screen pixels).
  virtual void OnPointerDown(Vector2 screenPosition) {}
  virtual void OnDrag(Vector2 screenPosition) {}
  // A release over the same control that was pressed.
  virtual void OnPointerClick() {}

 protected:
  Selectable() = default;
  Selectable(const Selectable&) = default;

  void JoinEngineLists() override;
};

}  // namespace engine

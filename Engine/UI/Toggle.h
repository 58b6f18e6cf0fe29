#pragma once
// An on/off switch: a press flips it (when interactable); its check graphic is enabled
// while it is on.
#include "Engine/Core/Object.h"
#include "Engine/UI/Selectable.h"
#include "Engine/UI/UIEvent.h"

namespace engine {

class Toggle : public Selectable {
 public:
  Ref<Graphic> graphic;  // the check mark
  UIEvent<bool> onValueChanged;

  Toggle() = default;
  explicit Toggle(bool on) : isOn_(on) {}
  Toggle(const Toggle&) = default;

  bool isOn() const { return isOn_; }
  // Raises onValueChanged when the state changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerDown(Vector2) override {
    if (IsInteractable()) SetIsOn(!isOn_);
  }
  void Awake() override { UpdateGraphic(); }

 private:
  void UpdateGraphic();
  bool isOn_ = false;
};

}  // namespace engine

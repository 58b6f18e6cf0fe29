#pragma once
// A push button: a press and a release over it call onClick once, when it is interactable.
#include "Engine/UI/Selectable.h"
#include "Engine/UI/UIEvent.h"

namespace engine {

class Button : public Selectable {
 public:
  UIEvent<> onClick;

  Button() = default;
  Button(const Button&) = default;

  // What a click does; also for code and tests that press the button directly.
  void OnPointerClick() override {
    if (IsInteractable()) onClick.Invoke();
  }
};

}  // namespace engine

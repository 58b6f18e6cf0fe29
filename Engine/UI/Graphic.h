#pragma once
// The base of drawn UI controls (Image, Text): a tint colour with alpha and whether the
// pointer ray stops at it.
#include "Engine/Core/Behaviour.h"

namespace engine {

class RectTransform;

class Graphic : public Behaviour {
 public:
  bool TakesFrameHooks() const override { return false; }
  Color color = Color::white;
  bool raycastTarget = true;

  void SetAlpha(float alpha) { color.a = alpha; }
  RectTransform* rectTransform() const;

 protected:
  Graphic() = default;
  Graphic(const Graphic&) = default;

  void JoinEngineLists() override;
};

}  // namespace engine

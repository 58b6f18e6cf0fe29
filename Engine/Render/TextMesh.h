#pragma once
// A text label in the world (numbers on cubes, boxes and men), drawn facing the camera.
// World height of a line = fontSize / 10 * characterSize * the object's scale.
#include <string>

#include "Engine/Core/Behaviour.h"
#include "Engine/Render/TextAnchor.h"

namespace engine {

class TextMesh : public Behaviour {
 public:
  bool TakesFrameHooks() const override { return false; }
  std::string text;
  Color color = Color::white;
  int fontSize = 10;
  float characterSize = 1.f;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool faceCamera = true;  // false: drawn in the object's own plane (labels on cube faces)

  TextMesh() = default;
  explicit TextMesh(std::string t) : text(std::move(t)) {}
  TextMesh(const TextMesh&) = default;

  float lineHeight() const { return static_cast<float>(fontSize) / 10.f * characterSize; }
};

}  // namespace engine

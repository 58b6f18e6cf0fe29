#pragma once
// Small constructors for the UI objects the scene builders lay out (what the editor's
// "UI > ..." menu would create).
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"

class SceneUI {
 public:
  static engine::Canvas* CreateCanvas(std::string name, engine::Canvas::RenderMode mode);
  // A bare rectangle (a grouping object).
  static engine::GameObject* CreateRect(std::string name, engine::Transform& parent,
                                        const engine::RectLayout& layout);
  static engine::Image* CreateImage(std::string name, engine::Transform& parent,
                                    const engine::RectLayout& layout, engine::Color color);
  static engine::Text* CreateText(std::string name, engine::Transform& parent,
                                  const engine::RectLayout& layout, std::string text,
                                  float fontSize = 48.f);
  // An image button with a centred label named "Text".
  static engine::Button* CreateButton(std::string name, engine::Transform& parent,
                                      const engine::RectLayout& layout, std::string label);
};

#pragma once
// Finding and filling the parts of a panel by their names under it ("GetRewardButton",
// "CubeObj1/Label"); a missing part is skipped, so a panel may leave out what it does not show.
#include <string>
#include <string_view>

#include "Engine/Core/Math.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

class UIPanelLookup {
 public:
  static engine::GameObject* Child(engine::GameObject* panel, std::string_view path);
  static engine::Button* ButtonOf(engine::GameObject* panel, std::string_view path);
  static void SetText(engine::GameObject* panel, std::string_view path, const std::string& text);
  static void Tint(engine::GameObject* panel, std::string_view path, engine::Color color);
  // The main colour of the cube template of a level; white for a level without one.
  static engine::Color TemplateColor(int level);
};

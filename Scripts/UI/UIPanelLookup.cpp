/*
 * Looks up parts of a UI panel by path and reads or fills them. Child does the search, and
 * ButtonOf, SetText and Tint build on it, so a null panel, an unknown path or an absent component
 * ends in null or in no change.
 */
#include "Scripts/UI/UIPanelLookup.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Sections/GeneralControl.h"

engine::GameObject* UIPanelLookup::Child(engine::GameObject* panel, std::string_view path) {
  if (panel == nullptr) return nullptr;
  engine::Transform* t = panel->transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

engine::Button* UIPanelLookup::ButtonOf(engine::GameObject* panel, std::string_view path) {
  engine::GameObject* go = Child(panel, path);
  return go ? go->GetComponent<engine::Button>() : nullptr;
}

void UIPanelLookup::SetText(engine::GameObject* panel, std::string_view path, const std::string& text) {
  if (engine::GameObject* go = Child(panel, path)) {
    if (auto* label = go->GetComponent<engine::Text>()) label->text = text;
  }
}

void UIPanelLookup::Tint(engine::GameObject* panel, std::string_view path, engine::Color color) {
  if (engine::GameObject* go = Child(panel, path)) {
    if (auto* image = go->GetComponent<engine::Image>()) image->color = color;
  }
}

// Levels count from 1 and the list from 0, so level 3 reads entry 2. Level 0, a level past the
// list's end and an empty entry give white.
engine::Color UIPanelLookup::TemplateColor(int level) {
  const GeneralControl* control = GeneralControl::Instance();
  if (control == nullptr || level < 1 || level > static_cast<int>(control->cubePrefabList.size()) ||
      !control->cubePrefabList[level - 1]) {
    return engine::Color::white;
  }
  return control->cubePrefabList[level - 1]->color();
}

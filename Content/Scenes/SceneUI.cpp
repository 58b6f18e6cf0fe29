/*
 * Makes UI objects in layers: CreateRect creates a child and applies its layout, CreateImage and
 * CreateText put a graphic on such a rect, and CreateButton combines the two. CreateRect returns
 * the object itself and the others the component they added, so callers can go on setting fields
 * or nest children under its transform.
 */
#include "Content/Scenes/SceneUI.h"

engine::Canvas* SceneUI::CreateCanvas(std::string name, engine::Canvas::RenderMode mode) {
  engine::GameObject* go = engine::GameObject::Create(std::move(name));
  // A canvas starts as a root object, with neither parent nor layout; the caller sets its place
  // and scale.
  go->AddComponent<engine::RectTransform>();
  return go->AddComponent<engine::Canvas>(mode);
}

engine::GameObject* SceneUI::CreateRect(std::string name, engine::Transform& parent,
                                        const engine::RectLayout& layout) {
  engine::GameObject* go = engine::GameObject::Create(std::move(name), &parent);
  go->AddComponent<engine::RectTransform>()->Apply(layout);
  return go;
}

engine::Image* SceneUI::CreateImage(std::string name, engine::Transform& parent,
                                    const engine::RectLayout& layout, engine::Color color) {
  auto* image = CreateRect(std::move(name), parent, layout)->AddComponent<engine::Image>();
  image->color = color;
  return image;
}

engine::Text* SceneUI::CreateText(std::string name, engine::Transform& parent,
                                  const engine::RectLayout& layout, std::string text,
                                  float fontSize) {
  auto* label = CreateRect(std::move(name), parent, layout)->AddComponent<engine::Text>(std::move(text));
  label->fontSize = fontSize;
  // Text takes no presses, so a button's label leaves them to the background image beneath it.
  label->raycastTarget = false;
  return label;
}

engine::Button* SceneUI::CreateButton(std::string name, engine::Transform& parent,
                                      const engine::RectLayout& layout, std::string label) {
  // The game's button colour, so a button reads as one on the white panels.
  const engine::Color buttonColor{0.16f, 0.62f, 0.96f, 1.f};
  engine::Image* background = CreateImage(std::move(name), parent, layout, buttonColor);
  engine::GameObject& go = background->gameObject();
  auto* button = go.AddComponent<engine::Button>();
  button->targetGraphic = background;
  engine::Text* text = CreateText("Text", go.transform(), engine::RectLayout::Stretch(), std::move(label));
  text->color = engine::Color::white;
  return button;
}

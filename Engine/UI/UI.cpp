/*
 * Builds UI objects in code. Except for the canvas, each starts in CreateUIObject, which sets the
 * layer and places the rectangle before any graphic or control is added. Sliders, toggles and
 * input fields build their children first, then add the control, wire its references and set its
 * state last, without notifying listeners.
 */
#include "Engine/UI/UI.h"

#include "Engine/Core/GameObject.h"

namespace engine {

RectTransform* UI::CreateUIObject(Transform* parent, std::string name, const RectLayout& layout) {
  GameObject* go = GameObject::Create(std::move(name), parent);
  go->layer = kLayer;
  // Has to exist before a control is added: a Selectable flags this rectangle as a hit candidate
  // when it joins the engine lists, and has nothing to flag if the rectangle is missing.
  RectTransform* rt = go->AddComponent<RectTransform>();
  rt->Apply(layout);
  return rt;
}

Canvas* UI::CreateCanvas(std::string name, Canvas::RenderMode mode, Transform* parent) {
  GameObject* go = GameObject::Create(std::move(name), parent);
  go->layer = kLayer;
  RectTransform* rt = go->AddComponent<RectTransform>();
  if (mode == Canvas::RenderMode::WorldSpace) rt->sizeDelta = {100.f, 100.f};
  return go->AddComponent<Canvas>(mode);
}

RectTransform* UI::CreateRect(Transform& parent, std::string name, const RectLayout& layout) {
  return CreateUIObject(&parent, std::move(name), layout);
}

Image* UI::CreatePanel(Transform& parent, std::string name, const RectLayout& layout, Color color) {
  Image* img = CreateUIObject(&parent, std::move(name), layout)->gameObject().AddComponent<Image>();
  img->color = color;
  return img;
}

Image* UI::CreateImage(Transform& parent, std::string name, std::string sprite, const RectLayout& layout) {
  return CreateUIObject(&parent, std::move(name), layout)->gameObject().AddComponent<Image>(std::move(sprite));
}

Text* UI::CreateText(Transform& parent, std::string name, std::string text, const RectLayout& layout) {
  Text* t = CreateUIObject(&parent, std::move(name), layout)->gameObject().AddComponent<Text>(std::move(text));
  t->color = Color::black;
  return t;
}

Button* UI::CreateButton(Transform& parent, std::string name, std::string label, const RectLayout& layout) {
  GameObject& go = CreateUIObject(&parent, std::move(name), layout)->gameObject();
  Image* bg = go.AddComponent<Image>();
  Button* button = go.AddComponent<Button>();
  button->targetGraphic = bg;
  Text* text = CreateText(go.transform(), "Text", std::move(label), RectLayout::Stretch());
  // The label covers the whole button, so it is left out of hit testing and the press lands on the
  // background image.
  text->raycastTarget = false;
  return button;
}

Slider* UI::CreateSlider(Transform& parent, std::string name, float minValue, float maxValue,
                         float value, const RectLayout& layout) {
  GameObject& go = CreateUIObject(&parent, std::move(name), layout)->gameObject();
  Transform& t = go.transform();
  CreatePanel(t, "Background", RectLayout::Stretch(), Color(0.8f, 0.8f, 0.8f, 1.f));
  // The area spans the whole slider, so the fill's anchors, which the slider rewrites, are
  // fractions of the full control.
  RectTransform* fillArea = CreateRect(t, "Fill Area", RectLayout::Stretch());
  Image* fill = CreatePanel(fillArea->transform(), "Fill", RectLayout::Stretch(), Color::white);
  fill->raycastTarget = false;
  RectLayout slide = RectLayout::Stretch();
  RectTransform* slideArea = CreateRect(t, "Handle Slide Area", slide);
  RectLayout handleLayout;
  // The slider sets both x anchors to the value and the y anchors to 0 and 1, so the handle ends
  // up 40 units wide and as tall as its area.
  handleLayout.sizeDelta = {40.f, 0.f};
  Image* handle = CreatePanel(slideArea->transform(), "Handle", handleLayout, Color::white);

  Slider* slider = go.AddComponent<Slider>();
  slider->targetGraphic = handle;
  slider->fillRect = fill->rectTransform();
  slider->handleRect = handle->rectTransform();
  slider->minValue = minValue;
  slider->maxValue = maxValue;
  // Comes after the rectangles and limits, because it constrains the value and moves the anchors
  // with them. Limits 0 and 10 with value 2.5 put the fill's right edge and the handle at 0.25.
  slider->SetValueWithoutNotify(value);
  return slider;
}

Toggle* UI::CreateToggle(Transform& parent, std::string name, std::string label, bool isOn,
                         const RectLayout& layout) {
  GameObject& go = CreateUIObject(&parent, std::move(name), layout)->gameObject();
  Transform& t = go.transform();
  RectLayout box;
  box.anchorMin = box.anchorMax = {0.f, 0.5f};
  box.pivot = {0.f, 0.5f};
  box.sizeDelta = {50.f, 50.f};
  Image* bg = CreatePanel(t, "Background", box, Color::white);
  // The inset of 8 on every side leaves a 34 by 34 mark inside the 50 by 50 box.
  Image* check = CreatePanel(bg->transform(), "Checkmark", RectLayout::Stretch(8.f), Color::black);
  check->raycastTarget = false;
  RectLayout labelLayout = RectLayout::Stretch();
  // Shifts the centre by 35 and narrows the label by 70, which moves only the left edge: in a
  // toggle 320 wide the label runs from 70 to 320, 20 units clear of the box.
  labelLayout.anchoredPosition = {35.f, 0.f};
  labelLayout.sizeDelta = {-70.f, 0.f};
  Text* text = CreateText(t, "Label", std::move(label), labelLayout);
  text->alignment = TextAnchor::MiddleLeft;

  Toggle* toggle = go.AddComponent<Toggle>(isOn);
  toggle->targetGraphic = bg;
  toggle->graphic = check;
  // The constructor stored the state before the check mark was wired, so this call is what shows
  // or hides the mark to match.
  toggle->SetIsOnWithoutNotify(isOn);
  return toggle;
}

InputField* UI::CreateInputField(Transform& parent, std::string name, std::string placeholder,
                                 const RectLayout& layout) {
  GameObject& go = CreateUIObject(&parent, std::move(name), layout)->gameObject();
  Image* bg = go.AddComponent<Image>();
  Transform& t = go.transform();
  Text* ph = CreateText(t, "Placeholder", std::move(placeholder), RectLayout::Stretch(10.f));
  ph->color = Color(0.2f, 0.2f, 0.2f, 0.5f);
  ph->alignment = TextAnchor::MiddleLeft;
  ph->raycastTarget = false;
  // Shares the placeholder's box: 380 by 60 in a field of the default 400 by 80.
  Text* text = CreateText(t, "Text", {}, RectLayout::Stretch(10.f));
  text->alignment = TextAnchor::MiddleLeft;
  text->raycastTarget = false;

  InputField* field = go.AddComponent<InputField>();
  field->targetGraphic = bg;
  field->textComponent = text;
  field->placeholder = ph;
  field->SetTextWithoutNotify({});
  return field;
}

}  // namespace engine

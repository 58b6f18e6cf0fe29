#pragma once
// Builders for user interface made in code (scene builders, the QA console): each makes a
// named object (on the "UI" layer) with a RectTransform placed by `layout` and returns its
// main component. Names are kept as given, so Transform::Find("Panel/Button") works.
//
//   CreateButton   "<name>"  Image + Button, child "Text" (label, not a hit target)
//   CreateSlider   "<name>"  Slider, children "Background", "Fill Area/Fill", "Handle Slide Area/Handle"
//   CreateToggle   "<name>"  Toggle, children "Background", "Background/Checkmark", "Label"
//   CreateInputField "<name>" Image + InputField, children "Placeholder", "Text"
#include <string>

#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/Outline.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/Text.h"
#include "Engine/UI/Toggle.h"

namespace engine {

struct UI {
  static constexpr int kLayer = 5;  // the "UI" layer

  static Canvas* CreateCanvas(std::string name,
                              Canvas::RenderMode mode = Canvas::RenderMode::ScreenSpace,
                              Transform* parent = nullptr);
  // An empty rectangle (a group to show and hide).
  static RectTransform* CreateRect(Transform& parent, std::string name, const RectLayout& layout = {});
  // A full-size background image by default.
  static Image* CreatePanel(Transform& parent, std::string name,
                            const RectLayout& layout = RectLayout::Stretch(),
                            Color color = Color(1.f, 1.f, 1.f, 0.4f));
  static Image* CreateImage(Transform& parent, std::string name, std::string sprite = {},
                            const RectLayout& layout = {});
  static Text* CreateText(Transform& parent, std::string name, std::string text,
                          const RectLayout& layout = RectLayout::Centered({300.f, 80.f}));
  static Button* CreateButton(Transform& parent, std::string name, std::string label,
                              const RectLayout& layout = RectLayout::Centered({320.f, 120.f}));
  static Slider* CreateSlider(Transform& parent, std::string name, float minValue = 0.f,
                              float maxValue = 1.f, float value = 0.f,
                              const RectLayout& layout = RectLayout::Centered({400.f, 40.f}));
  static Toggle* CreateToggle(Transform& parent, std::string name, std::string label,
                              bool isOn = false,
                              const RectLayout& layout = RectLayout::Centered({320.f, 60.f}));
  static InputField* CreateInputField(Transform& parent, std::string name,
                                      std::string placeholder = "Enter text...",
                                      const RectLayout& layout = RectLayout::Centered({400.f, 80.f}));

  // A named UI object under `parent` with its RectTransform.
  static RectTransform* CreateUIObject(Transform* parent, std::string name, const RectLayout& layout);
};

}  // namespace engine

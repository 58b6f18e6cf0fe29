#include "Content/Scenes/Level/ScreenCanvasBuilder.h"

#include "Content/Scenes/Level/LevelEndPanelsBuilder.h"
#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Content/Scenes/Level/SectionControlsBuilder.h"
#include "Content/Scenes/Level/SectionPanelsBuilder.h"
#include "Content/Scenes/SceneUI.h"
#include "Scripts/Flow/CanvasManager.h"

namespace {

using engine::Color;
using engine::RectLayout;

// One half of the top bar: the level label owns the left half, the money counter the right,
// each inset from the screen edge and from the middle, so no value of either can run into the
// other at any screen width; a long value shrinks to fit its half.
RectLayout TopBarHalf(bool right) {
  constexpr float kEdgeInset = 40.f, kMiddleGap = 20.f, kHeight = 100.f, kTop = -90.f;
  RectLayout layout;
  layout.anchorMin = {right ? 0.5f : 0.f, 1.f};
  layout.anchorMax = {right ? 1.f : 0.5f, 1.f};
  layout.sizeDelta = {-(kEdgeInset + kMiddleGap), kHeight};
  const float shift = (kEdgeInset - kMiddleGap) * 0.5f;
  layout.anchoredPosition = {right ? -shift : shift, kTop};
  return layout;
}

engine::Text* CreateTopBarLabel(const char* name, engine::Transform& parent, const RectLayout& layout,
                                const char* text, float fontSize, engine::TextAnchor alignment) {
  engine::Text* label = SceneUI::CreateText(name, parent, layout, text, fontSize);
  label->alignment = alignment;
  label->wordWrap = false;
  label->autoSize = true;
  return label;
}

void BuildTopBar(engine::Transform& root, LevelSceneParts& parts) {
  parts.levelText = CreateTopBarLabel("LevelText", root, TopBarHalf(false), "LEVEL", 64.f,
                                      engine::TextAnchor::MiddleLeft);
  engine::GameObject* moneyUI = SceneUI::CreateRect("AllMoneyUI", root, TopBarHalf(true));
  CreateTopBarLabel("AllMoneyText", moneyUI->transform(), RectLayout::Stretch(), "0", 60.f,
                    engine::TextAnchor::MiddleRight);
}

engine::GameObject* BuildNoInternetPanel(engine::Transform& root) {
  engine::Image* panel = SceneUI::CreateImage("NoInternetConnectionPanel", root,
                                              RectLayout::Centered({900.f, 700.f}), Color::white);
  SceneUI::CreateText("Title", panel->transform(), RectLayout::Centered({800.f, 300.f}, {0.f, 120.f}),
                      "NO INTERNET CONNECTION", 60.f)
      ->color = Color::black;
  SceneUI::CreateButton("RetryButton", panel->transform(), RectLayout::Centered({400.f, 140.f}, {0.f, -200.f}),
                        "RETRY");
  panel->gameObject().SetActive(false);
  return &panel->gameObject();
}

void BuildLoadingScreen(engine::Transform& root, LevelSceneParts& parts) {
  engine::Image* loading = SceneUI::CreateImage("LoadingScreen", root, RectLayout::Stretch(), Color::black);
  SceneUI::CreateText("LoadingText", loading->transform(), RectLayout::Centered({800.f, 120.f}, {0.f, 200.f}),
                      "LOADING", 72.f);
  engine::Image* bar = SceneUI::CreateImage("LoadingBar", loading->transform(),
                                            RectLayout::Centered({800.f, 40.f}, {0.f, -200.f}), Color::white);
  bar->type = engine::Image::Type::Filled;
  bar->fillMethod = engine::Image::FillMethod::Horizontal;
  loading->gameObject().SetActive(false);
  parts.loadingScreen = &loading->gameObject();
  parts.loadingBar = &bar->gameObject();
}

}  // namespace

void ScreenCanvasBuilder::Build(LevelSceneParts& parts) {
  engine::Canvas* canvas = SceneUI::CreateCanvas("Canvas", engine::Canvas::RenderMode::ScreenSpace);
  engine::Transform& root = canvas->transform();
  parts.canvas = &canvas->gameObject();
  parts.canvasManager = parts.canvas->AddComponent<CanvasManager>();

  // Later children lie above earlier ones: the section controls and side buttons under the
  // fade, the section and level-end panels above it, then the no-connection panel and the
  // loading screen above everything.
  BuildTopBar(root, parts);
  SectionControlsBuilder::Build(parts);
  SectionPanelsBuilder::BuildSideButtons(parts);
  engine::Image* fade = SceneUI::CreateImage("FadePanel", root, RectLayout::Stretch(), Color(0.f, 0.f, 0.f, 0.6f));
  fade->gameObject().SetActive(false);
  parts.canvasManager->fadePanel = &fade->gameObject();
  SectionPanelsBuilder::Build(parts);
  LevelEndPanelsBuilder::Build(parts);
  // Above every panel: without the network nothing else may take a press.
  parts.canvasManager->noInternetConnectionPanelObj = BuildNoInternetPanel(root);
  BuildLoadingScreen(root, parts);
}

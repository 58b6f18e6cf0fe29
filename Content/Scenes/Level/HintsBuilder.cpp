#include "Content/Scenes/Level/HintsBuilder.h"

#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Content/Scenes/SceneUI.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Tutorial/HintLines.h"

void HintsBuilder::Build(LevelSceneParts& parts) {
  using engine::RectLayout;
  engine::Transform& root = parts.canvas->transform();
  engine::GameObject* hints = SceneUI::CreateRect("Hints", root, RectLayout::Stretch());
  // Below the transition black panel, so the fades and every panel lie above the line.
  if (const CanvasManager* canvas = parts.canvasManager; canvas && canvas->transitionBlackPanel)
    hints->transform().SetSiblingIndex(canvas->transitionBlackPanel->transform().GetSiblingIndex());

  // High: under the cube counter, clear of the held cube and the buttons at the bottom.
  // Low: under the runner, where the steering finger is, clear of the targets coming.
  const RectLayout top = RectLayout::At({0.5f, 1.f}, {0.f, -360.f}, {980.f, 120.f});
  const RectLayout bottom = RectLayout::At({0.5f, 0.f}, {0.f, 260.f}, {980.f, 120.f});
  engine::Image* panel =
      SceneUI::CreateImage("HintPanel", hints->transform(), top, engine::Color(0.f, 0.f, 0.f, 0.55f));
  panel->raycastTarget = false;
  engine::Text* text = SceneUI::CreateText("HintText", panel->transform(), RectLayout::Stretch(), "", 54.f);
  text->raycastTarget = false;
  text->autoSize = true;
  text->wordWrap = false;
  panel->gameObject().SetActive(false);

  HintLines* lines = hints->AddComponent<HintLines>();
  lines->hintPanel = &panel->gameObject();
  lines->hintText = text;
  lines->topLayout = top;
  lines->bottomLayout = bottom;
}

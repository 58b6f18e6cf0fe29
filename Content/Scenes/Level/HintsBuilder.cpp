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

  // Under the cube counter, clear of the held cube and the buttons at the bottom.
  engine::Image* panel = SceneUI::CreateImage("HintPanel", hints->transform(),
                                              RectLayout::At({0.5f, 1.f}, {0.f, -360.f}, {980.f, 120.f}),
                                              engine::Color(0.f, 0.f, 0.f, 0.55f));
  panel->raycastTarget = false;
  engine::Text* text = SceneUI::CreateText("HintText", panel->transform(), RectLayout::Stretch(), "", 54.f);
  text->raycastTarget = false;
  text->autoSize = true;
  text->wordWrap = false;
  panel->gameObject().SetActive(false);

  HintLines* lines = hints->AddComponent<HintLines>();
  lines->hintPanel = &panel->gameObject();
  lines->hintText = text;
}

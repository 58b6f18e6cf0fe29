/*
 * Creates the controls as children of the screen canvas and hands each one to the CanvasManager,
 * which works them from then on. Both the canvas and its manager must already be in the parts.
 * Creation order is also drawing order, so the black panel, made last, covers the controls built
 * here.
 */
#include "Content/Scenes/Level/SectionControlsBuilder.h"

#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Content/Scenes/SceneUI.h"
#include "Scripts/Flow/CanvasManager.h"

namespace {

using engine::RectLayout;

// A round-cornered special-cube button: an icon and the count of cubes held.
engine::Button* SpecialCubeButton(const char* name, engine::Transform& root, RectLayout layout, engine::Color icon,
                                  const char* mark, engine::Image*& iconImage, engine::Text*& count) {
  // The button's own label stays empty, since the icon and the count take its place.
  engine::Button* button = SceneUI::CreateButton(name, root, layout, "");
  iconImage = SceneUI::CreateImage("Icon", button->transform(), RectLayout::Centered({140.f, 140.f}, {0.f, 20.f}), icon);
  // Presses on the icon go to the button behind it.
  iconImage->raycastTarget = false;
  // The cube's own face mark, so the flat icon reads as that cube.
  engine::Text* markText = SceneUI::CreateText("Mark", iconImage->transform(), RectLayout::Stretch(), mark, 80.f);
  // A long mark such as BOMB shrinks onto one line within the 140-wide icon instead of breaking.
  markText->autoSize = true;
  markText->wordWrap = false;
  // The icon's lower edge is at 20 - 70 = -50 and the count's upper edge at -85 + 35 = -50, so
  // they touch without overlapping.
  count = SceneUI::CreateText("Count", button->transform(), RectLayout::Centered({200.f, 70.f}, {0.f, -85.f}), "0", 52.f);
  return button;
}

}  // namespace

void SectionControlsBuilder::Build(LevelSceneParts& parts) {
  CanvasManager* canvas = parts.canvasManager;
  engine::Transform& root = parts.canvas->transform();

  engine::GameObject* countUI = SceneUI::CreateRect("CubeCountUI", root, RectLayout::At({0.5f, 1.f}, {0.f, -220.f}, {300.f, 110.f}));
  canvas->cubeCountUIObj = countUI;
  canvas->cubeCountText = SceneUI::CreateText("CubeCountText", countUI->transform(), RectLayout::Stretch(), "0", 72.f);

  // Both calls below write to these two variables, so the rainbow button's results must be stored
  // before the bomb button overwrites them.
  engine::Image* icon = nullptr;
  engine::Text* count = nullptr;
  canvas->rainbowCubeButton = SpecialCubeButton("RainbowCubeButton", root, RectLayout::At({0.f, 0.f}, {170.f, 260.f}, {240.f, 240.f}),
                                                engine::Color(1.f, 0.5f, 0.9f, 1.f), "?", icon, count);
  canvas->rainbowButtonCubeIcon = icon;
  canvas->rainbowCountText = count;
  canvas->bombCubeButton = SpecialCubeButton("BombCubeButton", root, RectLayout::At({1.f, 0.f}, {-170.f, 260.f}, {240.f, 240.f}),
                                             engine::Color(0.15f, 0.15f, 0.15f, 1.f), "BOMB", icon, count);
  canvas->bombButtonCubeIcon = icon;
  canvas->bombCubeCountText = count;

  engine::Button* startRun = SceneUI::CreateButton("StartRunButton", root, RectLayout::At({0.5f, 0.f}, {0.f, 330.f}, {460.f, 130.f}), "START");
  // Hidden at first; it has to be activated before the player can start the run.
  startRun->gameObject().SetActive(false);
  canvas->startRunButton = startRun;

  // Starts fully transparent and ignores presses, so activating it alone changes nothing on screen
  // until its alpha is raised.
  engine::Image* black = SceneUI::CreateImage("TransitionBlackPanel", root, RectLayout::Stretch(), engine::Color(0.f, 0.f, 0.f, 0.f));
  black->raycastTarget = false;
  black->gameObject().SetActive(false);
  canvas->transitionBlackPanel = black;
}

/*
 * Builds the success, fail and rate-us panels as children of the level's canvas and leaves all
 * three hidden. Their references take two routes: the success and fail panels go into the parts,
 * from which the GameManager is wired, while the success panel's buttons and content and the
 * rate-us pages go into fields of the CanvasManager. No click handler is attached here. The canvas
 * and its CanvasManager must already be in the parts.
 */
#include "Content/Scenes/Level/LevelEndPanelsBuilder.h"

#include <string>

#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Content/Scenes/SceneUI.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Panels/PopUpPanel.h"

namespace {

using engine::Color;
using engine::RectLayout;

constexpr int kStars = 5;

// Black, because these labels stand on white cards. The default box is 820 wide, which leaves 40
// units on each side of a 900 wide card.
engine::Text* DarkText(const char* name, engine::Transform& parent, engine::Vector2 offset, const char* text,
                       float size, engine::Vector2 box = {820.f, 110.f}) {
  engine::Text* label = SceneUI::CreateText(name, parent, RectLayout::Centered(box, offset), text, size);
  label->color = Color::black;
  return label;
}

// The button starts inactive, so it stays out of sight until other code switches it on.
engine::Button* HiddenButton(const char* name, engine::Transform& parent, engine::Vector2 offset, const char* label) {
  engine::Button* button = SceneUI::CreateButton(name, parent, RectLayout::Centered({420.f, 110.f}, offset), label);
  button->gameObject().SetActive(false);
  return button;
}

// A card over the dimmed level: it pops in and out like the section panels.
void BuildSuccessPanel(engine::Transform& root, LevelSceneParts& parts) {
  engine::Image* panel = SceneUI::CreateImage("SuccessPanel", root, RectLayout::Centered({900.f, 1100.f}), Color::white);
  engine::Transform& tr = panel->transform();
  // Made before the title, so the title is drawn over it; both use the same top anchor and offset
  // and must be moved together. The banner is decoration and takes no pointer hits.
  SceneUI::CreateImage("Banner", tr, RectLayout::At({0.5f, 1.f}, {0.f, -110.f}, {900.f, 220.f}), Color(0.1f, 0.6f, 0.2f, 1.f))
      ->raycastTarget = false;
  SceneUI::CreateText("Title", tr, RectLayout::At({0.5f, 1.f}, {0.f, -110.f}, {860.f, 200.f}), "LEVEL COMPLETED", 80.f);
  DarkText("ContentTitle", tr, {0.f, 230.f}, "YOUR CUBES", 52.f);
  CanvasManager& canvas = *parts.canvasManager;
  // An empty rectangle: the cubes shown in it are added by other code through the CanvasManager's
  // reference.
  canvas.successPanelContent = SceneUI::CreateRect("SuccessPanelContent", tr, RectLayout::Centered({820.f, 200.f}, {0.f, 60.f}));
  canvas.successPanelGetRewardButton =
      SceneUI::CreateButton("GetRewardButton", tr, RectLayout::Centered({520.f, 150.f}, {0.f, -200.f}), "X2 CUBES");
  canvas.successPanelNoThanksButton = HiddenButton("NoThanksButton", tr, {0.f, -380.f}, "NO THANKS");
  panel->gameObject().SetActive(false);
  // Added only after the panel is inactive. Pop-ups report to the PanelManager as they show and
  // hide, and this card must not count as shown while the scene is still being built.
  panel->gameObject().AddComponent<PopUpPanel>()->backButton = canvas.successPanelNoThanksButton;
  parts.successPanel = &panel->gameObject();
}

void BuildFailPanel(engine::Transform& root, LevelSceneParts& parts) {
  // Unlike the two cards, this one covers the whole canvas and has no PopUpPanel, so it names no
  // button for the back key.
  engine::Image* fail = SceneUI::CreateImage("FailPanel", root, RectLayout::Stretch(), Color(0.7f, 0.1f, 0.1f, 0.85f));
  SceneUI::CreateText("Title", fail->transform(), RectLayout::Centered({900.f, 200.f}, {0.f, 400.f}), "LEVEL FAILED", 96.f);
  // Kept as a GameObject; ManagersBuilder fetches the Button from it and adds the restart
  // listener, so the object must keep its Button component.
  parts.failPanelRetryButton =
      &SceneUI::CreateButton("RetryButton", fail->transform(), RectLayout::Centered({500.f, 160.f}, {0.f, -300.f}),
                             "TRY AGAIN")
           ->gameObject();
  fail->gameObject().SetActive(false);
  parts.failPanel = &fail->gameObject();
}

// A star: the grey button whose first child is its filled picture, shown up to the pressed star.
void BuildStar(engine::Transform& stars, int index) {
  // Centres the row on its parent: with five stars, index 0 gives (0 - 2) * 160 = -320, index 2
  // gives 0 and index 4 gives 320. With 140 wide stars the row takes 780 units of the 820
  // available.
  const float x = (static_cast<float>(index) - 0.5f * (kStars - 1)) * 160.f;
  engine::Image* star = SceneUI::CreateImage("Star" + std::to_string(index + 1), stars, RectLayout::Centered({140.f, 140.f}, {x, 0.f}),
                                             Color(0.8f, 0.8f, 0.8f, 1.f));
  auto* button = star->gameObject().AddComponent<engine::Button>();
  button->targetGraphic = star;
  // Has to be made before the mark: this keeps it the first child, by which it is found, and lets
  // the mark be drawn over it.
  engine::Image* filled = SceneUI::CreateImage("Filled", star->transform(), RectLayout::Stretch(), Color(1.f, 0.8f, 0.1f, 1.f));
  filled->raycastTarget = false;
  filled->gameObject().SetActive(false);
  SceneUI::CreateText("Mark", star->transform(), RectLayout::Stretch(), "*", 120.f)->color = Color(0.35f, 0.35f, 0.35f, 1.f);
}

void BuildRateUsPanel(engine::Transform& root, CanvasManager& canvas) {
  engine::Image* panel = SceneUI::CreateImage("RateUsPanel", root, RectLayout::Centered({900.f, 900.f}), Color::white);
  engine::Transform& tr = panel->transform();
  DarkText("Title", tr, {0.f, 340.f}, "ENJOYING THE GAME?", 64.f);
  // The rating page and the thanks page fill the same card and share its title. Only the rating
  // page starts active, so exactly one of them is visible when the card opens.
  engine::GameObject* rating = SceneUI::CreateRect("RatePanel", tr, RectLayout::Stretch());
  DarkText("Question", rating->transform(), {0.f, 220.f}, "Rate us!", 52.f);
  engine::GameObject* stars = SceneUI::CreateRect("Stars", rating->transform(), RectLayout::Centered({820.f, 160.f}, {0.f, 60.f}));
  for (int i = 0; i < kStars; ++i) BuildStar(stars->transform(), i);
  SceneUI::CreateButton("RateButton", rating->transform(), RectLayout::Centered({520.f, 150.f}, {0.f, -160.f}), "RATE");
  engine::Button* later =
      SceneUI::CreateButton("LaterButton", rating->transform(), RectLayout::Centered({420.f, 110.f}, {0.f, -330.f}), "LATER");
  engine::GameObject* thanks = SceneUI::CreateRect("ThanksPanel", tr, RectLayout::Stretch());
  DarkText("Thanks", thanks->transform(), {0.f, 0.f}, "THANK YOU!", 80.f);
  thanks->SetActive(false);
  panel->gameObject().SetActive(false);
  // LATER is the back key's button here, as NO THANKS is on the success card.
  panel->gameObject().AddComponent<PopUpPanel>()->backButton = later;
  canvas.rateUsPanelObj = &panel->gameObject();
  canvas.rateUsPanelStarsObj = stars;
  canvas.rateUsPanelRatePanelObj = rating;
  canvas.rateusPanelThanksPanelObj = thanks;
}

}  // namespace

// Later siblings are drawn over earlier ones, so the order of these calls puts the rate-us card
// above the other two panels.
void LevelEndPanelsBuilder::Build(LevelSceneParts& parts) {
  engine::Transform& root = parts.canvas->transform();
  BuildSuccessPanel(root, parts);
  BuildFailPanel(root, parts);
  BuildRateUsPanel(root, *parts.canvasManager);
}

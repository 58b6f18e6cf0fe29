#include "Content/Scenes/Level/SectionPanelsBuilder.h"

#include <string>

#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Content/Scenes/Level/ShopCardsBuilder.h"
#include "Content/Scenes/SceneUI.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Panels/PopUpPanel.h"
#include "Scripts/Shop/UpgradeButton.h"
#include "Scripts/UI/Panel.h"

namespace {

using engine::Color;
using engine::RectLayout;

Panel* CreatePanel(const char* name, engine::Transform& root) {
  engine::Image* image = SceneUI::CreateImage(name, root, RectLayout::Centered({900.f, 1100.f}), Color::white);
  image->gameObject().SetActive(false);
  return image->gameObject().AddComponent<Panel>();
}

// The back key leaves a panel the way its button does, so the dimmer and whatever waits on
// the panel go with it.
void LeaveOnBack(Panel& panel, engine::Button* wayOut) {
  panel.gameObject().AddComponent<PopUpPanel>()->backButton = wayOut;
}

engine::Text* DarkText(const char* name, Panel& panel, engine::Vector2 offset, const char* text, float size,
                       engine::Vector2 box = {820.f, 110.f}) {
  engine::Text* label = SceneUI::CreateText(name, panel.transform(), RectLayout::Centered(box, offset), text, size);
  label->color = Color::black;
  return label;
}

// A cube picture: a tinted square with the cube's number twice, a dark shadow under a white
// face, so that the number reads on the light and the dark cube colours alike.
engine::GameObject* CubePicture(const char* name, Panel& panel, engine::Vector2 offset) {
  engine::Image* cube = SceneUI::CreateImage(name, panel.transform(), RectLayout::Centered({240.f, 240.f}, offset), Color::white);
  engine::Text* shadow = SceneUI::CreateText("Shadow", cube->transform(), RectLayout::Centered({240.f, 240.f}, {5.f, -5.f}), "", 96.f);
  shadow->color = Color(0.f, 0.f, 0.f, 0.75f);
  SceneUI::CreateText("Label", cube->transform(), RectLayout::Stretch(), "", 96.f);
  return &cube->gameObject();
}

engine::Button* DeclineButton(Panel& panel, engine::Vector2 offset) {
  engine::Button* button = SceneUI::CreateButton("NoThanksButton", panel.transform(), RectLayout::Centered({420.f, 110.f}, offset), "NO THANKS");
  button->gameObject().SetActive(false);
  return button;
}

Panel* BuildNewCubePanel(engine::Transform& root) {
  Panel* panel = CreatePanel("NewCubePanel", root);
  panel->greetingText = DarkText("GreetingText", *panel, {0.f, 450.f}, "NICE!", 80.f);
  DarkText("Title", *panel, {0.f, 350.f}, "NEW CUBE", 60.f);
  panel->cubeObj1 = CubePicture("CubeObj1", *panel, {0.f, 170.f});
  DarkText("RewardTitle", *panel, {0.f, -10.f}, "YOUR GIFT", 44.f, {820.f, 70.f});
  panel->rewardContent = SceneUI::CreateRect("RewardContent", panel->transform(), RectLayout::Centered({820.f, 170.f}, {0.f, -135.f}));
  panel->getRewardButton = SceneUI::CreateButton("GetRewardButton", panel->transform(), RectLayout::Centered({520.f, 150.f}, {0.f, -330.f}), "GET");
  panel->noThanksbutton = DeclineButton(*panel, {0.f, -475.f});
  LeaveOnBack(*panel, panel->noThanksbutton.get());
  return panel;
}

Panel* BuildSmallestCubePanel(engine::Transform& root) {
  Panel* panel = CreatePanel("MinCanOpenCubePanel", root);
  // One line, shrunk to the panel's width: the front-end does not centre wrapped lines.
  engine::Text* info = DarkText("InfoText", *panel, {0.f, 380.f}, "", 52.f, {840.f, 120.f});
  info->wordWrap = false;
  info->autoSize = true;
  panel->infoText = info;
  panel->cubeObj1 = CubePicture("CubeObj1", *panel, {-200.f, 60.f});
  DarkText("Arrow", *panel, {0.f, 60.f}, ">", 96.f, {120.f, 120.f});
  panel->cubeObj2 = CubePicture("CubeObj2", *panel, {200.f, 60.f});
  panel->getRewardButton = SceneUI::CreateButton("GetRewardButton", panel->transform(), RectLayout::Centered({520.f, 150.f}, {0.f, -350.f}), "OK");
  LeaveOnBack(*panel, panel->getRewardButton.get());
  return panel;
}

Panel* BuildNewGunPanel(engine::Transform& root) {
  Panel* panel = CreatePanel("NewGunPanel", root);
  panel->infoText = DarkText("InfoText", *panel, {0.f, 440.f}, "", 72.f);
  // The icon's own image is the gun's body; a barrel and a grip make it read as a gun where
  // sprites draw as their colour.
  const Color gunColor(0.55f, 0.45f, 0.3f, 1.f);
  engine::Image* icon = SceneUI::CreateImage("NewGunIcon", panel->transform(), RectLayout::Centered({170.f, 110.f}, {-80.f, 280.f}), gunColor);
  icon->preserveAspect = true;
  icon->raycastTarget = false;
  SceneUI::CreateImage("Barrel", icon->transform(), RectLayout::At({1.f, 0.5f}, {110.f, 15.f}, {220.f, 45.f}), gunColor)->raycastTarget = false;
  SceneUI::CreateImage("Grip", icon->transform(), RectLayout::At({0.f, 0.f}, {45.f, -35.f}, {55.f, 70.f}), gunColor)->raycastTarget = false;
  panel->newGunIcon = icon;
  DarkText("OldHeader", *panel, {60.f, 130.f}, "OLD", 40.f, {220.f, 80.f});
  DarkText("NewHeader", *panel, {300.f, 130.f}, "NEW", 40.f, {220.f, 80.f});
  const struct {
    const char* name;
    const char* title;
    engine::Ref<engine::Text> Panel::*text1;
    engine::Ref<engine::Text> Panel::*text2;
  } rows[] = {
      {"FireRate", "FIRE RATE", &Panel::newGunPanelFireRateText1, &Panel::newGunPanelFireRateText2},
      {"Damage", "DAMAGE", &Panel::newGunPanelDamageText1, &Panel::newGunPanelDamageText2},
      {"FireRange", "RANGE", &Panel::newGunPanelFireRangeText1, &Panel::newGunPanelFireRangeText2},
  };
  float y = 30.f;
  for (const auto& row : rows) {
    const std::string name = row.name;
    DarkText(row.name, *panel, {-240.f, y}, row.title, 44.f, {340.f, 100.f});
    panel->*row.text1 = DarkText((name + "Text1").c_str(), *panel, {60.f, y}, "", 48.f, {220.f, 100.f});
    panel->*row.text2 = DarkText((name + "Text2").c_str(), *panel, {300.f, y}, "", 48.f, {220.f, 100.f});
    y -= 130.f;
  }
  // An information panel: its accept button only closes it.
  panel->getRewardButton = SceneUI::CreateButton("CloseButton", panel->transform(), RectLayout::Centered({520.f, 150.f}, {0.f, -400.f}), "CLOSE");
  LeaveOnBack(*panel, panel->getRewardButton.get());
  return panel;
}

// An offer: its title, two lines of what it gives, a picture row, the accept button and the
// decline button that shows 2.25 s after the panel.
struct OfferText {
  const char* name;
  const char* title;
  const char* line1;
  const char* line2;
};

Panel* BuildOfferPanel(engine::Transform& root, const OfferText& text) {
  Panel* panel = CreatePanel(text.name, root);
  DarkText("Title", *panel, {0.f, 420.f}, text.title, 80.f);
  panel->infoText = DarkText("InfoText", *panel, {0.f, 290.f}, text.line1, 48.f);
  panel->infoText2 = DarkText("InfoText2", *panel, {0.f, 210.f}, text.line2, 48.f);
  panel->rewardContent = SceneUI::CreateRect("RewardContent", panel->transform(), RectLayout::Centered({820.f, 200.f}, {0.f, 20.f}));
  panel->getRewardButton = SceneUI::CreateButton("GetRewardButton", panel->transform(), RectLayout::Centered({520.f, 150.f}, {0.f, -300.f}), "GET");
  panel->noThanksbutton = DeclineButton(*panel, {0.f, -460.f});
  LeaveOnBack(*panel, panel->noThanksbutton.get());
  return panel;
}

// Four star pictures, the fourth set apart in the offer's colour: the star the offer adds.
void AddStarRow(Panel& panel) {
  for (int i = 0; i < 4; ++i) {
    const Color color = i < 3 ? Color(0.75f, 0.75f, 0.75f, 1.f) : Color(1.f, 0.8f, 0.1f, 1.f);
    engine::Image* star = SceneUI::CreateImage("Star" + std::to_string(i + 1), panel.rewardContent->transform(),
                                               RectLayout::Centered({150.f, 150.f}, {(static_cast<float>(i) - 1.5f) * 190.f, 0.f}), color);
    star->raycastTarget = false;
    SceneUI::CreateText("Mark", star->transform(), RectLayout::Stretch(), "*", 120.f)->color = Color(0.3f, 0.3f, 0.3f, 1.f);
  }
}

// A cube picture with the cube count's mark: the cubes the boost hands out.
void AddEndlessCube(Panel& panel) {
  engine::Image* cube = SceneUI::CreateImage("Cube", panel.rewardContent->transform(), RectLayout::Centered({180.f, 180.f}), Color(0.2f, 0.6f, 1.f, 1.f));
  cube->raycastTarget = false;
  SceneUI::CreateText("Mark", cube->transform(), RectLayout::Stretch(), "15s", 72.f);
}

// The infinite-cube boost's countdown in the middle of the screen and its timer under the
// cube counter; neither takes a press, so the cubes can still be shot through them.
void BuildBoostDisplay(engine::Transform& root, CanvasManager& canvas) {
  engine::GameObject* display = SceneUI::CreateRect("InfiniteCubeBoostActivePanel", root, RectLayout::Stretch());
  engine::Text* ready = SceneUI::CreateText("ReadyText", display->transform(), RectLayout::Centered({700.f, 320.f}, {0.f, 250.f}), "3", 280.f);
  ready->color = Color(1.f, 0.85f, 0.1f, 1.f);
  engine::GameObject* timer = SceneUI::CreateRect("TimerObj", display->transform(), RectLayout::At({0.5f, 1.f}, {0.f, -330.f}, {420.f, 110.f}));
  SceneUI::CreateImage("Back", timer->transform(), RectLayout::Stretch(), Color(0.f, 0.f, 0.f, 0.45f))->raycastTarget = false;
  canvas.infiniteCubeBoostActivePanelTimerText = SceneUI::CreateText("TimerText", timer->transform(), RectLayout::Stretch(), "15.0", 72.f);
  timer->SetActive(false);
  display->SetActive(false);
  canvas.infiniteCubeBoostActivePanelObj = display;
  canvas.infiniteCubeBoostActivePanelReadyText = ready;
  canvas.infiniteCubeBoostActivePanelTimerObj = timer;
}

// In a top corner, clear of the panels (which would cover it while they dim the screen) and
// of the counters between the corners.
engine::Button* SideButton(const char* name, engine::Transform& root, float anchorX, float side, const char* label) {
  engine::Button* button = SceneUI::CreateButton(name, root, RectLayout::At({anchorX, 1.f}, {side * 140.f, -330.f}, {230.f, 230.f}), label);
  engine::Text* text = button->GetComponentInChildren<engine::Text>();
  text->fontSize = 44.f;
  text->wordWrap = false;
  text->autoSize = true;
  if (auto* image = button->GetComponent<engine::Image>()) image->color = Color(1.f, 0.6f, 0.1f, 1.f);
  button->gameObject().SetActive(false);
  return button;
}

// A paid upgrade with its price, and at its right end the free one, tagged so that it keeps
// its strength while the paid one cannot be afforded.
void BuildUpgradeButton(engine::Transform& bar, const char* name, const char* title, DataManager::UpgradeType type, float x) {
  engine::Button* paid = SceneUI::CreateButton(name, bar, RectLayout::Centered({330.f, 110.f}, {x, 0.f}), title);
  engine::Text* label = paid->GetComponentInChildren<engine::Text>();
  label->fontSize = 34.f;
  label->wordWrap = false;
  label->autoSize = true;
  label->GetComponent<engine::RectTransform>()->Apply(RectLayout::At({0.f, 1.f}, {120.f, -30.f}, {220.f, 50.f}));
  engine::Text* cost = SceneUI::CreateText("CostText", paid->transform(), RectLayout::At({0.f, 0.f}, {120.f, 32.f}, {220.f, 60.f}), "0", 44.f);
  engine::Button* free = SceneUI::CreateButton("RewardedButton", paid->transform(), RectLayout::At({1.f, 0.5f}, {-50.f, 0.f}, {90.f, 90.f}), "FREE");
  free->gameObject().tag = UpgradeButton::kRewardedButtonTag;
  if (auto* image = free->GetComponent<engine::Image>()) image->color = Color(0.2f, 0.75f, 0.3f, 1.f);
  engine::Text* freeLabel = free->GetComponentInChildren<engine::Text>();
  freeLabel->fontSize = 28.f;
  freeLabel->gameObject().tag = UpgradeButton::kRewardedButtonTag;
  auto* upgrade = paid->gameObject().AddComponent<UpgradeButton>();
  upgrade->upgradeType = type;
  upgrade->costText = cost;
  upgrade->upgradeButton = paid;
  upgrade->rewardedButton = free;
  paid->onClick.AddListener([ref = engine::Ref<UpgradeButton>(upgrade)] {
    if (ref) ref->BuyUpgrade();
  });
}

}  // namespace

void SectionPanelsBuilder::Build(LevelSceneParts& parts) {
  CanvasManager* canvas = parts.canvasManager;
  engine::Transform& root = parts.canvas->transform();
  canvas->newCubePanel = &BuildNewCubePanel(root)->gameObject();
  canvas->minCanOpenCubePanel = &BuildSmallestCubePanel(root)->gameObject();
  canvas->newGunPanel = &BuildNewGunPanel(root)->gameObject();
  Panel* capacity = BuildOfferPanel(root, {"CapacityOfferPanel", "MORE STARS", "Every cube box offers", "4 stars instead of 3"});
  AddStarRow(*capacity);
  canvas->capacityOfferPanel = &capacity->gameObject();
  Panel* infinite = BuildOfferPanel(root, {"InfiniteCubeBoostPanel", "INFINITE CUBES", "Shoot cubes without limit", "for 15 seconds"});
  AddEndlessCube(*infinite);
  canvas->infiniteCubeBoostPanel = &infinite->gameObject();
}

void SectionPanelsBuilder::BuildSideButtons(LevelSceneParts& parts) {
  CanvasManager* canvas = parts.canvasManager;
  engine::Transform& root = parts.canvas->transform();
  canvas->capacitySideButton = SideButton("CapacitySideButton", root, 0.f, 1.f, "4 STARS");
  canvas->infiniteCubeBoostSideButton = SideButton("InfiniteCubeBoostSideButton", root, 1.f, -1.f, "INFINITE");
  BuildBoostDisplay(root, *canvas);

  // The merge section's purchases, in a row along the bottom edge under the special-cube
  // buttons; they leave with those buttons when the section ends.
  engine::GameObject* bar = SceneUI::CreateRect("UpgradeButtons", root, RectLayout::At({0.5f, 0.f}, {0.f, 70.f}, {1040.f, 120.f}));
  BuildUpgradeButton(bar->transform(), "AddManButton", "ADD MAN", DataManager::UpgradeType::addMan, -350.f);
  BuildUpgradeButton(bar->transform(), "MergeManButton", "MERGE MAN", DataManager::UpgradeType::mergeMan, 0.f);
  BuildUpgradeButton(bar->transform(), "IncomeButton", "INCOME", DataManager::UpgradeType::income, 350.f);
  canvas->upgradeButtonsObj = bar;
  ShopCardsBuilder::Build(parts);
}

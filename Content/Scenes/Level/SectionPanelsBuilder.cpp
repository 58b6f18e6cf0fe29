#include "Content/Scenes/Level/SectionPanelsBuilder.h"

#include <string>

#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Content/Scenes/SceneUI.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/UI/Panel.h"

namespace {

using engine::Color;
using engine::RectLayout;

Panel* CreatePanel(const char* name, engine::Transform& root) {
  engine::Image* image = SceneUI::CreateImage(name, root, RectLayout::Centered({900.f, 1100.f}), Color::white);
  image->gameObject().SetActive(false);
  return image->gameObject().AddComponent<Panel>();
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
  return panel;
}

}  // namespace

void SectionPanelsBuilder::Build(LevelSceneParts& parts) {
  CanvasManager* canvas = parts.canvasManager;
  engine::Transform& root = parts.canvas->transform();
  canvas->newCubePanel = &BuildNewCubePanel(root)->gameObject();
  canvas->minCanOpenCubePanel = &BuildSmallestCubePanel(root)->gameObject();
  canvas->newGunPanel = &BuildNewGunPanel(root)->gameObject();
}

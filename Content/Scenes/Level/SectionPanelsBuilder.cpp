#include "Content/Scenes/Level/SectionPanelsBuilder.h"

#include <string>

#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Content/Scenes/SceneUI.h"
#include "Scripts/Flow/CanvasManager.h"

namespace {

using engine::Color;
using engine::RectLayout;

engine::GameObject* Panel(const char* name, engine::Transform& root) {
  engine::Image* panel = SceneUI::CreateImage(name, root, RectLayout::Centered({900.f, 1100.f}), Color::white);
  panel->gameObject().SetActive(false);
  return &panel->gameObject();
}

engine::Text* DarkText(const char* name, engine::GameObject& panel, engine::Vector2 offset, const char* text, float size) {
  engine::Text* label = SceneUI::CreateText(name, panel.transform(), RectLayout::Centered({820.f, 110.f}, offset), text, size);
  label->color = Color::black;
  return label;
}

// A cube picture: a tinted square with the cube's number.
void CubePicture(const char* name, engine::GameObject& panel, engine::Vector2 offset) {
  engine::Image* cube = SceneUI::CreateImage(name, panel.transform(), RectLayout::Centered({260.f, 260.f}, offset), Color::white);
  SceneUI::CreateText("Label", cube->transform(), RectLayout::Stretch(), "", 80.f);
}

}  // namespace

void SectionPanelsBuilder::Build(LevelSceneParts& parts) {
  CanvasManager* canvas = parts.canvasManager;
  engine::Transform& root = parts.canvas->transform();

  engine::GameObject* newCube = Panel("NewCubePanel", root);
  DarkText("GreetingText", *newCube, {0.f, 420.f}, "NICE!", 80.f);
  DarkText("Title", *newCube, {0.f, 300.f}, "NEW CUBE", 60.f);
  CubePicture("CubeObj1", *newCube, {0.f, 80.f});
  DarkText("RewardText", *newCube, {0.f, -130.f}, "", 52.f);
  SceneUI::CreateButton("GetRewardButton", newCube->transform(), RectLayout::Centered({520.f, 150.f}, {0.f, -300.f}), "GET");
  SceneUI::CreateButton("NoThanksButton", newCube->transform(), RectLayout::Centered({420.f, 110.f}, {0.f, -480.f}), "NO THANKS")
      ->gameObject()
      .SetActive(false);
  canvas->newCubePanel = newCube;

  engine::GameObject* smallest = Panel("MinCanOpenCubePanel", root);
  DarkText("InfoText", *smallest, {0.f, 380.f}, "", 48.f);
  CubePicture("CubeObj1", *smallest, {-200.f, 60.f});
  CubePicture("CubeObj2", *smallest, {200.f, 60.f});
  SceneUI::CreateButton("GetRewardButton", smallest->transform(), RectLayout::Centered({520.f, 150.f}, {0.f, -350.f}), "OK");
  canvas->minCanOpenCubePanel = smallest;

  engine::GameObject* newGun = Panel("NewGunPanel", root);
  DarkText("InfoText", *newGun, {0.f, 420.f}, "", 72.f);
  const char* rows[] = {"FireRate", "Damage", "FireRange"};
  for (int i = 0; i < 3; ++i) {
    const float y = 220.f - 140.f * static_cast<float>(i);
    DarkText(rows[i], *newGun, {-260.f, y}, rows[i], 44.f);
    DarkText((std::string(rows[i]) + "Text1").c_str(), *newGun, {60.f, y}, "", 44.f);
    DarkText((std::string(rows[i]) + "Text2").c_str(), *newGun, {300.f, y}, "", 44.f);
  }
  SceneUI::CreateButton("CloseButton", newGun->transform(), RectLayout::Centered({520.f, 150.f}, {0.f, -400.f}), "CLOSE");
  canvas->newGunPanel = newGun;
}

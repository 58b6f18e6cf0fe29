/*
 * Lays out the gun's level label and progress bar on a canvas standing in the world, and adds a
 * CanvasWorldManager that holds the references to them. The canvas and its manager also go into
 * parts, where builders run afterwards can find them. The group of label and bar is left inactive
 * at the end, so nothing of it shows until other code switches gunManagerUIObjects on.
 */
#include "Content/Scenes/Level/WorldCanvasBuilder.h"

#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Content/Scenes/SceneUI.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Slider.h"
#include "Scripts/Flow/CanvasWorldManager.h"

namespace {
// In front of the displayed gun (below it on the screen), tilted towards the upgrade camera.
const engine::Vector3 kGunDisplayPosition{0.f, 1.f, -15.f};
const engine::Vector3 kGunDisplayTilt{55.f, 0.f, 0.f};
// More than any gun model carries addition packs.
constexpr int kGunAdditionSigns = 4;
const engine::Color kGunAdditionSign(1.f, 0.95f, 0.6f, 1.f);
}  // namespace

void WorldCanvasBuilder::Build(LevelSceneParts& parts) {
  engine::Canvas* canvas = SceneUI::CreateCanvas("CanvasWorld", engine::Canvas::RenderMode::WorldSpace);
  // Sizes below are in canvas units: at this scale the 500 by 200 group covers 5 by 2 world units,
  // and the 460 wide bar is 4.6 long.
  canvas->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  canvas->transform().SetPosition(kGunDisplayPosition);
  canvas->transform().SetEulerAngles(kGunDisplayTilt);
  parts.canvasWorld = &canvas->gameObject();
  CanvasWorldManager* world = parts.canvasWorld->AddComponent<CanvasWorldManager>();
  parts.canvasWorldManager = world;

  engine::GameObject* display = SceneUI::CreateRect("GunManagerUIObjects", canvas->transform(),
                                                    engine::RectLayout::Centered({500.f, 200.f}));
  world->gunLevelText = SceneUI::CreateText("GunLevelText", display->transform(),
                                            engine::RectLayout::Centered({500.f, 90.f}, {0.f, 50.f}), "LEVEL 1  GUN", 60.f);
  engine::Image* bar = SceneUI::CreateImage("GunLevelSlider", display->transform(),
                                            engine::RectLayout::Centered({460.f, 40.f}, {0.f, -40.f}),
                                            engine::Color(0.2f, 0.2f, 0.2f, 1.f));
  engine::Image* fill = SceneUI::CreateImage("Fill", bar->transform(), engine::RectLayout::Stretch(),
                                             engine::Color(0.2f, 0.85f, 0.3f, 1.f));
  // Where the gun's addition packs open along the bar: the gun places as many of the
  // markers as it has packs between the two ends.
  SceneUI::CreateRect("StartPoint", bar->transform(), engine::RectLayout::At({0.f, 0.5f}, {}, {1.f, 1.f}));
  SceneUI::CreateRect("EndPoint", bar->transform(), engine::RectLayout::At({1.f, 0.5f}, {}, {1.f, 1.f}));
  engine::GameObject* signs =
      SceneUI::CreateRect("GunAdditionPointSigns", bar->transform(), engine::RectLayout::Stretch());
  // The signs all start at the bar's centre and inactive, so each must be placed and switched on
  // before it marks anything; one that is not needed simply stays hidden.
  for (int i = 0; i < kGunAdditionSigns; ++i) {
    engine::Image* sign = SceneUI::CreateImage("PointSign", signs->transform(),
                                               engine::RectLayout::Centered({8.f, 56.f}), kGunAdditionSign);
    sign->raycastTarget = false;
    sign->gameObject().SetActive(false);
  }
  auto* slider = bar->gameObject().AddComponent<engine::Slider>();
  // The slider drives the fill's RectTransform, which CreateImage has already added by way of
  // CreateRect, so the lookup finds it.
  slider->fillRect = fill->gameObject().GetComponent<engine::RectTransform>();
  world->gunLevelSlider = slider;
  world->gunManagerUIObjects = display;
  display->SetActive(false);
}

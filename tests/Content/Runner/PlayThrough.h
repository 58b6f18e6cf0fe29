#pragma once
// A level played through the pointer as a person plays it from a fresh data folder: an offer
// panel that opens is declined once its decline button shows, the five cubes of the stack shot, one laid on the fire-rate field, the start-run button, then one
// long press that starts the run and steers a little to the right until the level ends.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Render/Camera.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Sections/GeneralControl.h"
#include "tests/Content/Sections/ControlLayout.h"
#include "tests/Scripts/Flow/GameTestDriver.h"

namespace play_through {

// Seconds before an offer panel shows its decline button, with a margin for its pop-in.
inline constexpr float kDeclineShows = 2.5f;

// Declines the offer panel `panel` of the canvas if it is open, pressing `declineControl`.
inline void DeclineIfOpen(GameTestDriver& game, const ControlLayout& controls,
                          engine::Ref<engine::GameObject> CanvasManager::*panel, const std::string& declineControl) {
  const CanvasManager* canvas = CanvasManager::Instance();
  if (canvas == nullptr || !(canvas->*panel) || !(canvas->*panel)->activeInHierarchy()) return;
  game.driver.RunSeconds(kDeclineShows);
  game.driver.Tap(controls[declineControl]);
  game.driver.RunSeconds(0.5f);
  ASSERT_FALSE((canvas->*panel)->activeInHierarchy()) << declineControl << " closes its panel";
}

// From the level's first frame to the started run.
inline void ToTheRun(GameTestDriver& game, const ControlLayout& controls) {
  using Section = GeneralControl::SectionType;
  GeneralControl* control = GeneralControl::Instance();
  ASSERT_NE(control, nullptr);
  game.driver.Step(3);
  ASSERT_NO_FATAL_FAILURE(DeclineIfOpen(game, controls, &CanvasManager::infiniteCubeBoostPanel, "infiniteDecline"));
  for (int shot = 0; shot < 5; ++shot) {
    game.driver.Tap(controls["shoot"]);
    game.driver.RunSeconds(0.5f);
  }
  game.driver.RunSeconds(3.f);
  ASSERT_EQ(control->sectionType, Section::UpgradeSection);
  ASSERT_FALSE(control->cubeListInMergeField.empty());
  const engine::Vector3 v =
      engine::Camera::main()->WorldToViewportPoint(control->cubeListInMergeField.front()->transform().position());
  Drag(game.driver, {v.x, v.y}, controls["fireRateField"]);
  game.driver.Step();
  game.driver.Tap(controls["startRunButton"]);
  game.driver.RunSeconds(0.5f);
  ASSERT_NO_FATAL_FAILURE(DeclineIfOpen(game, controls, &CanvasManager::capacityOfferPanel, "capacityDecline"));
  ASSERT_EQ(control->sectionType, Section::RunSection);
  ASSERT_TRUE(control->cubeListStacked.empty());
}

// The first press starts the run; holding and dragging steers, until the level ends or
// `seconds` of game time have passed.
inline void RunToTheEnd(GameTestDriver& game, float seconds) {
  GameManager* manager = GameManager::Instance();
  ASSERT_NE(manager, nullptr);
  game.driver.PointerDown({0.5f, 0.4f});
  game.driver.Step();
  game.driver.PointerMove({0.52f, 0.4f});
  for (float t = 0.f; t < seconds && !manager->levelEnd; t += engine::HeadlessDriver::kFrame) game.driver.Step();
  game.driver.PointerUp({0.52f, 0.4f});
}

}  // namespace play_through

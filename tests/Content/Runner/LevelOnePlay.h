#pragma once
// Level 1 from a fresh data folder played through the pointer as a person does, in steps, so
// that a test can look at the game between them (and after every frame): shoot the stack,
// carry a cube onto the fire-rate field, start the run, steer and drive to the end.
#include <gtest/gtest.h>

#include <functional>

#include "Engine/Render/Camera.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Sections/GeneralControl.h"
#include "tests/Content/Sections/ControlLayout.h"
#include "tests/Scripts/Flow/GameTestDriver.h"

class LevelOnePlay {
 public:
  explicit LevelOnePlay(GameTestDriver& game, std::function<void()> afterFrame = {})
      : game_(game), afterFrame_(std::move(afterFrame)) {}

  void Frames(float seconds) {
    for (float t = 0.f; t < seconds; t += engine::HeadlessDriver::kFrame) Frame();
  }
  void ShootOne() {
    game_.driver.Tap(controls_["shoot"]);
    Frames(0.5f);
  }
  // Shoots what is left of the stack and waits for the upgrade section.
  void ShootStack() {
    for (int shot = 0; shot < 8 && Control()->sectionType == GeneralControl::SectionType::MergeSection; ++shot)
      ShootOne();
    Frames(3.f);
    ASSERT_EQ(Control()->sectionType, GeneralControl::SectionType::UpgradeSection);
  }
  void LayCubeOnField() {
    ASSERT_FALSE(Control()->cubeListInMergeField.empty());
    const engine::Vector3 v =
        engine::Camera::main()->WorldToViewportPoint(Control()->cubeListInMergeField.front()->transform().position());
    Drag(game_.driver, {v.x, v.y}, controls_["fireRateField"]);
    Frame();
  }
  void StartRun() {
    game_.driver.Tap(controls_["startRunButton"]);
    Frames(0.5f);
    ASSERT_EQ(Control()->sectionType, GeneralControl::SectionType::RunSection);
  }
  // The first press starts the run; holding and dragging a little steers.
  void PressAndSteer() {
    game_.driver.PointerDown({0.5f, 0.4f});
    Frame();
    game_.driver.PointerMove({0.52f, 0.4f});
    Frame();
  }
  // Holds on to the end of the level (at most a minute of game time).
  void DriveToTheEnd() {
    const GameManager* manager = GameManager::Instance();
    ASSERT_NE(manager, nullptr);
    for (float t = 0.f; t < 60.f && !manager->levelEnd; t += engine::HeadlessDriver::kFrame) Frame();
    game_.driver.PointerUp({0.52f, 0.4f});
    Frame();
    ASSERT_TRUE(manager->levelEnd) << "the run never ended";
  }
  void PlayToTheEnd() {
    ShootStack();
    LayCubeOnField();
    StartRun();
    PressAndSteer();
    DriveToTheEnd();
  }

 private:
  static GeneralControl* Control() { return GeneralControl::Instance(); }
  void Frame() {
    game_.driver.Step();
    if (afterFrame_) afterFrame_();
  }

  GameTestDriver& game_;
  std::function<void()> afterFrame_;
  ControlLayout controls_;
};

#pragma once
// Level 1 as the game builds it, entered with whatever the test saved first, plus the few
// moves the section tests make.
#include <gtest/gtest.h>

#include <functional>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Camera.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Sections/GeneralControl.h"
#include "tests/Content/Sections/ControlLayout.h"
#include "tests/Scripts/Flow/GameTestDriver.h"

class LevelSceneFixture : public ::testing::Test {
 protected:
  // Saves what `prepare` writes, then boots into level 1 and lets the level start run.
  void Enter(const std::function<void(engine::SettingsStore&)>& prepare = {}) {
    if (prepare) prepare(game.store());
    ASSERT_EQ(game.Boot(), 1);
    control = GeneralControl::Instance();
    ASSERT_NE(control, nullptr);
    game.driver.Step(3);
  }

  // A cube of `level` lying in the merge field at `position`.
  Cube* FieldCube(int level, engine::Vector3 position) {
    Cube* templ = level == 0 ? control->rainbowCubePrefab.get() : control->cubePrefabList[level - 1].get();
    engine::GameObject* copy = engine::Instantiate(&templ->gameObject(), &control->mergeUpgradeParentObj->transform());
    copy->transform().SetPosition(position);
    Cube* cube = copy->GetComponent<Cube>();
    control->cubeListInMergeField.emplace_back(cube);
    return cube;
  }

  engine::Vector2 ViewportOf(engine::Vector3 world) const {
    const engine::Vector3 v = engine::Camera::main()->WorldToViewportPoint(world);
    return {v.x, v.y};
  }

  // Ends the merge section at once (as the U key does) and waits until it has saved.
  void BeginUpgradeSection() {
    control->UpgradeSection();
    game.driver.RunSeconds(1.2f);
  }

  ControlLayout controls;
  GameTestDriver game;
  GeneralControl* control = nullptr;
};

// Plays level 1's merge and upgrade sections from a fresh data folder through the pointer, at
// the published control points, as a person (or a replay script) does.
#include <gtest/gtest.h>

#include "Engine/Core/GameObject.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/Button.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Progress/PlayerPrefsX.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Runner/RunObject.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Upgrade/GunManager.h"
#include "Scripts/Upgrade/UpgradeField.h"
#include "tests/Content/Sections/ControlLayout.h"
#include "tests/Scripts/Flow/GameTestDriver.h"

namespace {

using Section = GeneralControl::SectionType;

engine::Vector2 ViewportOf(const Cube& cube) {
  const engine::Vector3 v = engine::Camera::main()->WorldToViewportPoint(cube.transform().position());
  return {v.x, v.y};
}

TEST(SectionsPlayTest, AFreshPlayerShootsTheStackCarriesACubeOntoAFieldAndStartsTheRun) {
  const ControlLayout controls;
  GameTestDriver game;
  ASSERT_EQ(game.Boot(), 1);
  GeneralControl* control = GeneralControl::Instance();
  ASSERT_NE(control, nullptr);
  game.driver.Step(3);
  ASSERT_EQ(control->sectionType, Section::MergeSection);
  ASSERT_EQ(control->cubeListStacked.size(), 5u);
  ASSERT_TRUE(control->currentCubeObj);

  for (int shot = 0; shot < 5; ++shot) {
    game.driver.Tap(controls["shoot"]);
    game.driver.RunSeconds(0.5f);
  }
  EXPECT_TRUE(control->cubeListStacked.empty());
  game.driver.RunSeconds(3.f);  // the upgrade section begins, merges settle, the field is saved
  ASSERT_EQ(control->sectionType, Section::UpgradeSection);
  EXPECT_TRUE(PlayerPrefsX::GetIntArray("cubeStackedLevelOrderArray", 1, 5).empty());
  const std::vector<int> saved = PlayerPrefsX::GetIntArray("cubeInMergeFieldLevelOrderArray");
  ASSERT_FALSE(saved.empty());
  int total = 0;
  for (const int level : saved) total += 1 << level;
  EXPECT_EQ(total, 5 * 2);  // merges keep the sum of the numbers: five 2s
  EXPECT_EQ(PlayerPrefsX::GetVector3Array("cubeInMergeFieldPositionArray").size(), saved.size());

  // The start-run button shows once a field holds a cube.
  const CanvasManager* canvas = CanvasManager::Instance();
  EXPECT_FALSE(canvas->startRunButton->gameObject().activeSelf());
  ASSERT_FALSE(control->cubeListInMergeField.empty());
  Cube* carried = control->cubeListInMergeField.front().get();
  Drag(game.driver, ViewportOf(*carried), controls["fireRateField"]);
  GunManager* guns = GunManager::Instance();
  ASSERT_NE(guns, nullptr);
  EXPECT_EQ(guns->fireRateUpgradeField->currentCube.get(), carried);
  EXPECT_GT(guns->fireRate, 0.85f);
  game.driver.Step();
  EXPECT_TRUE(canvas->startRunButton->gameObject().activeSelf());

  game.driver.Tap(controls["startRunButton"]);
  game.driver.RunSeconds(0.5f);
  EXPECT_EQ(control->sectionType, Section::RunSection);
  ASSERT_NE(RunObject::Instance(), nullptr);
  EXPECT_EQ(RunObject::Instance()->guns.size(), 2u);
  EXPECT_FLOAT_EQ(control->damagePerSecond, control->runGun->fireRate * control->runGun->damage);
}

}  // namespace

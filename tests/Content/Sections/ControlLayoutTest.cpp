// Every published control point lies on its control, so a replay script written against
// controls.json keeps pressing the right things when the layout changes.
#include <gtest/gtest.h>

#include "Engine/Core/Screen.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/LayerMask.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Physics/RaycastHit.h"
#include "Engine/UI/RectTransform.h"
#include "Scripts/Upgrade/GunManager.h"
#include "Scripts/Upgrade/UpgradeField.h"
#include "tests/Content/Sections/LevelSceneFixture.h"

namespace {

class ControlLayoutTest : public LevelSceneFixture {
 protected:
  static bool Covers(const engine::GameObject& control, engine::Vector2 viewport) {
    const engine::Rect r = control.GetComponent<engine::RectTransform>()->GetScreenRect();
    return r.Contains({viewport.x * static_cast<float>(engine::Screen::width()),
                       viewport.y * static_cast<float>(engine::Screen::height())});
  }
};

TEST_F(ControlLayoutTest, ButtonPointsLieOnTheirButtons) {
  Enter();
  const struct {
    const char* control;
    const char* path;
  } cases[] = {
      {"rainbowButton", "RainbowCubeButton"},          {"bombButton", "BombCubeButton"},
      {"startRunButton", "StartRunButton"},            {"newCubeAccept", "NewCubePanel/GetRewardButton"},
      {"newCubeDecline", "NewCubePanel/NoThanksButton"}, {"smallestCubeAccept", "MinCanOpenCubePanel/GetRewardButton"},
      {"newGunClose", "NewGunPanel/CloseButton"},
  };
  for (const auto& c : cases) {
    engine::GameObject* control = GameTestDriver::FindPath("Canvas", c.path);
    ASSERT_NE(control, nullptr) << c.path;
    EXPECT_TRUE(Covers(*control, controls[c.control])) << c.control;
  }
  // The shooting point is free of every control.
  for (const auto& c : cases) {
    EXPECT_FALSE(Covers(*GameTestDriver::FindPath("Canvas", c.path), controls["shoot"])) << c.path;
  }
}

TEST_F(ControlLayoutTest, FieldPointsSeenFromTheUpgradeCameraHitTheirFields) {
  Enter();
  BeginUpgradeSection();
  GunManager* guns = GunManager::Instance();
  const struct {
    const char* control;
    const UpgradeField* field;
  } cases[] = {{"fireRateField", guns->fireRateUpgradeField.get()},
               {"damageField", guns->damageUpgradeField.get()},
               {"fireRangeField", guns->fireRangeUpgradeField.get()}};
  engine::Camera* camera = engine::Camera::main();
  for (const auto& c : cases) {
    const engine::Vector2 p = controls[c.control];
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(camera->ViewportPointToRay({p.x, p.y, 0.f}), hit, 100.f,
                                         engine::LayerMask::GetMask({"UpgradeField"})))
        << c.control;
    EXPECT_EQ(hit.collider->GetComponent<UpgradeField>(), c.field) << c.control;
  }
  for (const char* point : {"mergeFieldNear", "mergeFieldMiddle", "mergeFieldFar"}) {
    const engine::Vector2 p = controls[point];
    EXPECT_TRUE(engine::Physics::Raycast(camera->ViewportPointToRay({p.x, p.y, 0.f}), 100.f,
                                         engine::LayerMask::GetMask({"MergeField"}),
                                         engine::QueryTriggerInteraction::Collide))
        << point;
  }
}

}  // namespace

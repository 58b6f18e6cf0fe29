// Every published control point lies on its control, so a replay script written against
// controls.json keeps pressing the right things when the layout changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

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

// Adds the geometry test to the level fixture. The layout file gives fractions of the viewport,
// while rects are in pixels, so the screen size has to be applied before the two can be compared.
class ControlLayoutTest : public LevelSceneFixture {
 protected:
  // Scales a viewport point by the current screen size and asks the control's screen rect for it:
  // (0.5, 0.25) on a 1000 x 2000 screen becomes (500, 500). The control has to carry a
  // RectTransform.
  static bool Covers(const engine::GameObject& control, engine::Vector2 viewport) {
    const engine::Rect r = control.GetComponent<engine::RectTransform>()->GetScreenRect();
    return r.Contains({viewport.x * static_cast<float>(engine::Screen::width()),
                       viewport.y * static_cast<float>(engine::Screen::height())});
  }
};

// All the checks run on one table of control name and path below Canvas. Nothing here opens a
// panel or changes the section, so the rects are compared as they stand right after Enter.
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
      {"capacityAccept", "CapacityOfferPanel/GetRewardButton"},
      {"capacityDecline", "CapacityOfferPanel/NoThanksButton"},
      {"capacitySideButton", "CapacitySideButton"},
      {"infiniteAccept", "InfiniteCubeBoostPanel/GetRewardButton"},
      {"infiniteDecline", "InfiniteCubeBoostPanel/NoThanksButton"},
      {"infiniteSideButton", "InfiniteCubeBoostSideButton"},
      {"successDouble", "SuccessPanel/GetRewardButton"},
      {"successContinue", "SuccessPanel/NoThanksButton"},
      {"rateStar1", "RateUsPanel/RatePanel/Stars/Star1"},
      {"rateStar2", "RateUsPanel/RatePanel/Stars/Star2"},
      {"rateStar3", "RateUsPanel/RatePanel/Stars/Star3"},
      {"rateStar4", "RateUsPanel/RatePanel/Stars/Star4"},
      {"rateStar5", "RateUsPanel/RatePanel/Stars/Star5"},
      {"rateButton", "RateUsPanel/RatePanel/RateButton"},
      {"rateLater", "RateUsPanel/RatePanel/LaterButton"},
      {"upgradeAddMan", "UpgradeButtons/AddManButton"},
      {"upgradeAddManFree", "UpgradeButtons/AddManButton/RewardedButton"},
      {"upgradeMergeMan", "UpgradeButtons/MergeManButton"},
      {"upgradeMergeManFree", "UpgradeButtons/MergeManButton/RewardedButton"},
      {"upgradeIncome", "UpgradeButtons/IncomeButton"},
      {"upgradeIncomeFree", "UpgradeButtons/IncomeButton/RewardedButton"},
  };
  // A paid upgrade's point is beside its free button, which lies above it.
  for (const auto& [paid, free] : {std::pair{"upgradeAddMan", "upgradeAddManFree"},
                                   std::pair{"upgradeMergeMan", "upgradeMergeManFree"},
                                   std::pair{"upgradeIncome", "upgradeIncomeFree"}}) {
    // The wanted name is captured as a string_view so that == compares characters. Both sides are
    // const char* in the tables, and comparing those would compare addresses.
    const auto it = std::find_if(std::begin(cases), std::end(cases),
                                 [free = std::string_view(free)](const auto& c) { return c.control == free; });
    // Stops here when a free button has no row, since its path is read on the next line.
    ASSERT_NE(it, std::end(cases));
    // The paid point is tested against the free button's rect: a press meant for the paid upgrade
    // must not land on the rewarded button covering part of it.
    EXPECT_FALSE(Covers(*GameTestDriver::FindPath("Canvas", it->path), controls[paid])) << paid;
  }
  // Every published button is in the table: a point added without its control is caught.
  std::set<std::string> buttons;
  for (const auto& c : cases) buttons.insert(c.control);
  for (const auto& [name, point] : controls.points()) {
    // These points lie on things in the scene, not on canvas controls, so they have no row. The
    // prefix test is needed besides the suffix one because mergeFieldNear does not end in "Field".
    const bool inScene = name == "shoot" || name.ends_with("Field") || name.starts_with("mergeField");
    EXPECT_TRUE(inScene || buttons.contains(name)) << name << " is published but not checked";
  }
  // The opposite direction of the check above: each row's path must exist and its published point
  // must fall inside it.
  for (const auto& c : cases) {
    engine::GameObject* control = GameTestDriver::FindPath("Canvas", c.path);
    ASSERT_NE(control, nullptr) << c.path;
    EXPECT_TRUE(Covers(*control, controls[c.control])) << c.control;
  }
  // The shooting point is free of every control on the screen itself (a panel dims the screen
  // and takes every press while it is open).
  for (const auto& c : cases) {
    // A slash in the path marks a control nested in a panel or group, which is left out:
    // BombCubeButton is checked against the shooting point, NewCubePanel/GetRewardButton is not.
    if (std::string_view(c.path).find('/') != std::string_view::npos) continue;
    EXPECT_FALSE(Covers(*GameTestDriver::FindPath("Canvas", c.path), controls["shoot"])) << c.path;
  }
}

// The field points hold for the view of the upgrade section, so the section has to begin before
// the camera casts rays through them.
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
    // The mask limits the ray to the upgrade fields' layer, so objects on other layers cannot stop
    // it first. A miss ends the test, because the collider is read next.
    ASSERT_TRUE(engine::Physics::Raycast(camera->ViewportPointToRay({p.x, p.y, 0.f}), hit, 100.f,
                                         engine::LayerMask::GetMask({"UpgradeField"})))
        << c.control;
    // Comparing the component that was hit with the expected one also catches two points that have
    // been swapped between fields.
    EXPECT_EQ(hit.collider->GetComponent<UpgradeField>(), c.field) << c.control;
  }
  // For the merge field a hit anywhere on its layer is enough. Collide makes the ray report
  // trigger colliders too.
  for (const char* point : {"mergeFieldNear", "mergeFieldMiddle", "mergeFieldFar"}) {
    const engine::Vector2 p = controls[point];
    EXPECT_TRUE(engine::Physics::Raycast(camera->ViewportPointToRay({p.x, p.y, 0.f}), 100.f,
                                         engine::LayerMask::GetMask({"MergeField"}),
                                         engine::QueryTriggerInteraction::Collide))
        << point;
  }
}

}  // namespace

/*
 * Checks how the cubes on the three upgrade fields become a gun: its properties, its model, the
 * progress towards the next model and the announcement of a new one. Tests call
 * EnterUpgradeSection first, which also fills the shared guns pointer, then lay cubes through Lay.
 * The manager's numbers and the chosen model are up to date as soon as a cube is laid or removed,
 * while the displayed gun changes over the following frames. That is why checks on currentGun, the
 * packs and the panel come after a wait.
 */
#include "Scripts/Upgrade/GunManager.h"

#include <gtest/gtest.h>

#include "Content/Templates/GunTemplates.h"
#include "Engine/Core/Engine.h"
#include "Engine/UI/Text.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/CanvasWorldManager.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Upgrade/UpgradeField.h"
#include "tests/Content/Sections/LevelSceneFixture.h"

namespace {

class GunManagerTest : public LevelSceneFixture {
 protected:
  // The saved highest gun is written before the level loads, because the manager takes it over on
  // entry. The pointer is fetched once the section has begun.
  void EnterUpgradeSection(int savedHighestGun = 1) {
    Enter([savedHighestGun](engine::SettingsStore& store) { store.SetInt("highestOpenedGunLevel", savedHighestGun); });
    BeginUpgradeSection();
    guns = GunManager::Instance();
    ASSERT_NE(guns, nullptr);
  }
  // Lays a new cube of `level` (0: none) on a field, replacing what lies there.
  void Lay(UpgradeField& field, int level) {
    // The cube is remembered before it is taken off, since the field lets go of its reference. It
    // is destroyed at once so that it is gone before the new one is laid in its place.
    if (field.currentCube) {
      Cube* old = field.currentCube.get();
      field.RemoveCubeFromField();
      engine::DestroyImmediate(&old->gameObject());
    }
    if (level > 0) field.PutCubeinField(FieldCube(level, field.transform().position()));
  }
  GunManager* guns = nullptr;
};

// The values the manager holds for one cube level on all three fields. The gun's own values are
// derived from them with limits.
struct PropertyCase {
  int level;
  float fireRate, damage, fireRange;  // before clamping
};

// Gains over the empty values 0.85, 1 and 20 grow with the square of the level. Level 26 adds 30,
// 30 and 50; level 5 adds (5/26)² of that, about 1.109, 1.109 and 1.849.
TEST_F(GunManagerTest, FieldLevelsGiveTheGunsPropertiesClampedOnTheGun) {
  EnterUpgradeSection();
  const PropertyCase cases[] = {
      {5, 1.959f, 2.109f, 21.849f},   {10, 5.288f, 5.438f, 27.396f},   {20, 18.601f, 18.751f, 49.586f},
      {26, 30.85f, 31.f, 70.f},       {30, 40.791f, 40.941f, 86.568f}, {34, 52.152f, 52.302f, 105.503f},
      {0, 0.85f, 1.f, 20.f},  // the cubes taken off again
  };
  for (const auto& c : cases) {
    Lay(*guns->fireRateUpgradeField, c.level);
    Lay(*guns->damageUpgradeField, c.level);
    Lay(*guns->fireRangeUpgradeField, c.level);
    // The manager keeps the full value and the gun gets the limited one: at level 34 the fire rate
    // is 52.152 here but 50 on the gun, and the range is 105.503 against 85.
    EXPECT_NEAR(guns->fireRate, c.fireRate, 1e-3f) << c.level;
    EXPECT_NEAR(guns->damage, c.damage, 1e-3f) << c.level;
    EXPECT_NEAR(guns->fireRange, c.fireRange, 1e-3f) << c.level;
    game.driver.RunSeconds(1.f);  // any model change has finished
    // Looked up again in each round, because a model change can put another gun in place.
    const Gun& gun = *guns->currentGun;
    EXPECT_NEAR(gun.fireRate, std::clamp(c.fireRate, 0.7f, 50.f), 1e-3f) << c.level;
    EXPECT_NEAR(gun.damage, std::clamp(c.damage, 1.f, 50.f), 1e-3f) << c.level;
    EXPECT_NEAR(gun.fireRange, std::clamp(c.fireRange, 15.f, 85.f), 1e-3f) << c.level;
    // The timer is the reciprocal of the limited rate, so a rate of 50 gives 0.02.
    EXPECT_NEAR(gun.fireRateTimer, 1.f / gun.fireRate, 1e-5f);
  }
}

// Each cube counts as its level cubed, and the sum is multiplied by 0.8. A model opens when the
// total reaches its own opening level cubed.
TEST_F(GunManagerTest, TheCubeTotalPicksTheModelAndTakingACubeOffGoesBack) {
  EnterUpgradeSection();
  Lay(*guns->fireRateUpgradeField, 5);
  Lay(*guns->damageUpgradeField, 5);
  Lay(*guns->fireRangeUpgradeField, 5);
  EXPECT_EQ(guns->totalUpgradeLevelNumber, 300);  // 0.8 x 3 x 125
  EXPECT_EQ(guns->willSpawnGun->level, 2);        // opens at 5^3 = 125
  // Progress is measured between this model's threshold and the next: 175 of 218, about 0.8.
  EXPECT_NEAR(guns->progressGunOpening, (300.f - 125.f) / (343.f - 125.f), 1e-5f);
  game.driver.RunSeconds(1.f);
  // willSpawnGun names the choice at once, while currentGun follows when the change has been
  // played.
  EXPECT_EQ(guns->currentGun->level, 2);
  EXPECT_EQ(guns->highestOpenedGunLevel, 2);

  Lay(*guns->fireRateUpgradeField, 0);
  Lay(*guns->damageUpgradeField, 0);
  Lay(*guns->fireRangeUpgradeField, 10);
  EXPECT_EQ(guns->totalUpgradeLevelNumber, 800);  // one level 10 cube alone: model 4 (9^3 = 729)
  // The highest model is recorded as soon as the total reaches it, without waiting for the model
  // to be shown.
  EXPECT_EQ(guns->highestOpenedGunLevel, 4);
  Lay(*guns->fireRangeUpgradeField, 0);
  game.driver.RunSeconds(1.f);
  EXPECT_EQ(guns->currentGun->level, 1);
  EXPECT_FLOAT_EQ(guns->fireRange, 20.f);
  EXPECT_EQ(guns->highestOpenedGunLevel, 4);  // only grows
}

// The last model has no next threshold, so one and a half times its own total takes that place.
TEST_F(GunManagerTest, TheLastModelsProgressRunsToOneAtOneAndAHalfItsOpeningTotal) {
  EnterUpgradeSection();
  const float opening = GunTemplates::kOpeningLevels[std::size(GunTemplates::kOpeningLevels) - 1];
  const float base = opening * opening * opening;
  Lay(*guns->fireRateUpgradeField, 20);
  Lay(*guns->damageUpgradeField, 20);
  Lay(*guns->fireRangeUpgradeField, 20);  // 0.8 x 24000 = 19200 = 1.5 x 17^3 is 7369.5
  EXPECT_EQ(guns->willSpawnGun->level, static_cast<int>(guns->gunPrefabs.size()));
  // Progress is not cut off at 1: with an opening level of 17 this is (19200 - 4913) / 2456.5,
  // about 5.8.
  const float expected = (19200.f - base) / (base * 1.5f - base);
  EXPECT_NEAR(guns->progressGunOpening, expected, 1e-4f);
}

TEST_F(GunManagerTest, NoDistanceToTheNextModelGivesFullProgressNotADivisionByZero) {
  EnterUpgradeSection();
  guns->gunPrefabs.resize(1);  // the only model is the last one and opens at 0: top = base = 0
  // Called by hand because no cube is laid here that would bring about the recalculation.
  guns->UpdateGunProperty();
  EXPECT_FLOAT_EQ(guns->progressGunOpening, 1.f);
}

// Bracketed like the other delays: no panel at 1.4 s, an open one at 1.6 s. The total of 172 lies
// between 125 and 343, so model 2 is the one announced.
TEST_F(GunManagerTest, ANewHighestModelIsAnnouncedASecondAndAHalfLaterWithThePreviousOne) {
  EnterUpgradeSection();
  const CanvasManager* canvas = CanvasManager::Instance();
  Lay(*guns->fireRateUpgradeField, 6);  // 0.8 x 216 = 172: model 2
  game.driver.RunSeconds(1.4f);
  EXPECT_FALSE(canvas->newGunPanel->activeSelf());
  game.driver.RunSeconds(0.2f);
  ASSERT_TRUE(canvas->newGunPanel->activeSelf());
  // Reads the text of a named child of the panel; the name has to exist there.
  auto text = [&](const char* name) {
    return canvas->newGunPanel->transform().Find(name)->gameObject().GetComponent<engine::Text>()->text;
  };
  EXPECT_EQ(text("InfoText"), "LEVEL 2 GUN");
  EXPECT_EQ(text("FireRateText1"), "+2");
  EXPECT_EQ(text("FireRateText2"), "+4");
  game.driver.RunSeconds(0.5f);
  game.driver.Tap(controls["newGunClose"]);
  game.driver.RunSeconds(0.5f);
  EXPECT_FALSE(canvas->newGunPanel->activeSelf());
}

// Gun levels start at 1. No cube is laid in this test, so the 1 comes from how the saved value is
// taken over.
TEST_F(GunManagerTest, ASavedHighestGunOfZeroCountsAsTheFirst) {
  EnterUpgradeSection(0);
  EXPECT_EQ(guns->highestOpenedGunLevel, 1);
}

// Goes from model 1 to model 2 and back three times. Making a new gun for each change would leave
// three of model 2 instead of one.
TEST_F(GunManagerTest, ModelChangesReuseThePooledModels) {
  EnterUpgradeSection();
  for (int round = 0; round < 3; ++round) {
    Lay(*guns->fireRateUpgradeField, 6);
    game.driver.RunSeconds(1.f);
    Lay(*guns->fireRateUpgradeField, 0);
    game.driver.RunSeconds(1.f);
  }
  std::size_t copies = 0;
  // Passing true includes inactive objects, so a model put back in the pool is counted too.
  // Templates are left out because they are what copies are made from.
  for (Gun* gun : engine::Engine::Current().FindObjectsOfType<Gun>(true)) {
    copies += (!gun->gameObject().isTemplate() && gun->level == 2) ? 1 : 0;
  }
  EXPECT_EQ(copies, 1u);
}

// The cases run in order on one gun manager, so packs must close as well as open: the last case
// lowers the progress from 0.8 to 0.58, below the second threshold of 2/3.
TEST_F(GunManagerTest, TheDisplayedGunOpensItsAdditionPacksAsProgressGrowsAndTheSliderMarksWhere) {
  EnterUpgradeSection();
  // Model 2 opens at 5^3 = 125 and model 3 at 7^3 = 343; its two packs at 1/3 and 2/3 of the way.
  struct Case {
    int fireRate, damage, fireRange;
    bool pack0, pack1;
  };
  const Case cases[] = {
      {5, 3, 0, true, true},    // 0.8 x 152 = 121: still model 1, 0.97 of its way
      {5, 0, 4, false, false},  // 151: model 2 at 0.12
      {5, 0, 5, true, false},   // 200: 0.34
      {5, 5, 5, true, true},    // 300: 0.8
      {5, 4, 5, true, false},   // 251: 0.58, the second pack closes again
  };
  for (const Case& c : cases) {
    // Marks a failure with the three levels as digits: 5, 3 and 0 give 530.
    SCOPED_TRACE(c.fireRate * 100 + c.damage * 10 + c.fireRange);
    Lay(*guns->fireRateUpgradeField, c.fireRate);
    Lay(*guns->damageUpgradeField, c.damage);
    Lay(*guns->fireRangeUpgradeField, c.fireRange);
    game.driver.RunSeconds(1.5f);  // the model change and the packs' parts, 0.25 s apart
    const Gun& gun = *guns->currentGun;
    ASSERT_EQ(gun.additionGunPackObjects.size(), 2u);
    // Each pack is judged by its parts, which must all be visible or all hidden, and not by the
    // pack object's own flag.
    const bool expected[] = {c.pack0, c.pack1};
    for (int i = 0; i < 2; ++i) {
      const engine::Transform& pack = gun.additionGunPackObjects[i]->transform();
      for (int part = 0; part < pack.childCount(); ++part) {
        EXPECT_EQ(pack.GetChild(part)->gameObject().activeInHierarchy(), expected[i]) << "pack " << i;
      }
    }
    // The part the first pack replaces.
    EXPECT_NE(gun.removedGunObjects[0]->activeSelf(), c.pack0);
  }
  // Two markers along the slider at the thresholds, the spare ones hidden.
  const engine::Transform& bar = CanvasWorldManager::Instance()->gunLevelSlider->transform();
  const engine::Vector3 start = bar.Find("StartPoint")->position(), end = bar.Find("EndPoint")->position();
  // If both ends were at the same spot, the position checks below would pass for any marker lying
  // there, so the bar must have a real length.
  EXPECT_GT((end - start).magnitude(), 1.f);
  const engine::Transform& signs = *bar.Find("GunAdditionPointSigns");
  ASSERT_GE(signs.childCount(), 2);
  for (int i = 0; i < signs.childCount(); ++i) {
    SCOPED_TRACE(i);
    const engine::GameObject& sign = signs.GetChild(i)->gameObject();
    // The bar has a fixed set of markers, and as many are shown as the current model has packs,
    // here two.
    ASSERT_EQ(sign.activeSelf(), i < 2);
    if (i < 2) {
      // Marker 0 belongs a third of the way from start to end and marker 1 two thirds, matching
      // the progress at which the packs open.
      const engine::Vector3 at = start + (end - start) * (static_cast<float>(i + 1) / 3.f);
      EXPECT_NEAR((sign.transform().position() - at).magnitude(), 0.f, 1e-3f);
    }
  }
}

}  // namespace

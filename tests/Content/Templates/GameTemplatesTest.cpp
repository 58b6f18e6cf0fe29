/*
 * Checks the prefab-like templates that the game copies its cubes and guns from, reading them
 * through the shared GameTemplates::Get(). The cube and gun-list tests inspect the templates in
 * place, while the shooting test instantiates a copy in a fresh runner scene and fires it. Both
 * lists are ordered by level, with level n at index n - 1, and the tests hold them to that. Each
 * test creates its headless engine or scene before it asks for a template.
 */
#include "Content/Templates/GameTemplates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/TextMesh.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Runner/Cannon.h"
#include "Scripts/Runner/Gun.h"
#include "tests/Scripts/Runner/RunnerTestScene.h"
#include "Scripts/Utils/CubeNumberTable.h"

namespace {

TEST(GameTemplatesTest, EveryCubeLevelShowsItsNumberInItsOwnColour) {
  engine::HeadlessDriver driver;
  const GameTemplates& templates = GameTemplates::Get();
  ASSERT_EQ(templates.cubes.size(), static_cast<std::size_t>(CubeNumberTable::kLevelCount));
  for (int level = 1; level <= CubeNumberTable::kLevelCount; ++level) {
    const Cube& cube = *templates.cubes[level - 1];
    EXPECT_EQ(cube.level, level);
    EXPECT_TRUE(cube.gameObject().CompareTag("cube"));
    const auto labels = cube.gameObject().GetComponentsInChildren<engine::TextMesh>(true);
    // Without this, a cube with no label would pass, since the loop below would have nothing to
    // compare.
    ASSERT_FALSE(labels.empty());
    for (const auto* label : labels) EXPECT_EQ(label->text, CubeNumberTable::Label(level));
    if (level > 1) {
      // Neighbouring levels must differ by more than 0.15 summed over the three channels; a shift
      // of 0.04 in each, 0.12 in all, would be too little.
      const engine::Color a = templates.cubes[level - 2]->color(), b = cube.color();
      EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 0.15f) << "level " << level;
    }
    const auto material = cube.GetComponent<engine::MeshRenderer>()->sharedMaterial();
    EXPECT_TRUE(material->HasProperty(engine::Material::kOutlineColor));
  }
  EXPECT_TRUE(templates.rainbowCube->isRainbowCube);
  EXPECT_TRUE(templates.bombCube->isBombCube);
  EXPECT_TRUE(templates.bombCube->bombEffect);
}

TEST(GameTemplatesTest, GunModelsOpenAtRisingLevelsTheFirstAtOnce) {
  engine::HeadlessDriver driver;
  const auto& guns = GameTemplates::Get().guns;
  ASSERT_GE(guns.size(), 6u);
  EXPECT_EQ(guns[0]->openingLevel, 0.f);  // three empty fields must already give a gun
  for (std::size_t i = 0; i < guns.size(); ++i) {
    EXPECT_EQ(guns[i]->level, static_cast<int>(i) + 1);
    if (i > 0) {
      // Strictly rising, so no two models open at the same level and the order of the list is the
      // order of opening.
      EXPECT_GT(guns[i]->openingLevel, guns[i - 1]->openingLevel);
    }
    EXPECT_FALSE(guns[i]->additionGunPackObjects.empty());
  }
}

TEST(GameTemplatesTest, TheCannonShootsLikeTheFirstGunWithOnlyItsOwnSpeedAndRecoil) {
  struct Case {
    const char* what;
    // A function instead of a pointer, so the template is fetched only after the case's own scene
    // exists. The casts give both lambdas the same return type.
    GunBase* (*templ)();
    float speed, recoil;
  };
  const Case cases[] = {
      {"gun", [] { return static_cast<GunBase*>(GameTemplates::Get().guns.front().get()); }, Gun::kBulletSpeed,
       Gun::kRecoilDistance},
      {"cannon", [] { return static_cast<GunBase*>(GameTemplates::Get().cannon.get()); }, Cannon::kBulletSpeed,
       Cannon::kRecoilDistance},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runner_test::RunnerTestScene scene;
    engine::GameObject* holder = engine::GameObject::Create("Holder");
    GunBase* gun = engine::Instantiate(&c.templ()->gameObject(), &holder->transform())->GetComponent<GunBase>();
    ASSERT_NE(gun, nullptr);
    ASSERT_TRUE(gun->firePoint);
    // A copy still pointing at the template's fire point would shoot from the template's place.
    EXPECT_TRUE(gun->firePoint->IsChildOf(gun->transform())) << "the copy fires from its own barrel";
    EXPECT_GT(gun->firePoint->localPosition().z, 0.5f);
    scene.driver.Step(1, runner_test::RunnerTestScene::kFrame);  // the first frame takes the pool
    // The 4 and 30 must come back on each bullet as its damage and range.
    gun->SetGunProperty(3.f, 4.f, 30.f);
    gun->SetShootType(Gun::ShootType::tripleShoot);
    gun->Fire();
    // Degrees from straight ahead, positive towards +x, in the order of spawnedBullets: one side,
    // the middle, then the other side.
    const float yaws[] = {11.f, 0.f, -11.f};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(gun->spawnedBullets[i]);
      const Bullet* b = gun->spawnedBullets[i]->GetComponent<Bullet>();
      // Measured on the whole vector, so the angled bullets must be as fast as the middle one.
      EXPECT_NEAR(b->speedVector.magnitude(), c.speed, 1e-3f);
      EXPECT_NEAR(std::atan2(b->speedVector.x, b->speedVector.z) * 180.f / 3.14159265f, yaws[i], 1e-3f);
      EXPECT_FLOAT_EQ(b->damageBullet, 4.f);
      EXPECT_FLOAT_EQ(b->fireRangeBullet, 30.f);
      EXPECT_EQ(b->currentMaterial(), gun->bulletMat);
    }
    float nearest = 0.f;
    for (int f = 0; f < 6; ++f) {
      scene.driver.Step(1, runner_test::RunnerTestScene::kFrame);
      // Recoil moves the gun towards negative z and it may return within these frames, so the
      // furthest point reached is kept, not the last position.
      nearest = std::min(nearest, gun->transform().localPosition().z);
    }
    EXPECT_NEAR(nearest, -c.recoil, 0.05f);
  }
}

}  // namespace

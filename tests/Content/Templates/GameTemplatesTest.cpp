#include "Content/Templates/GameTemplates.h"

#include <gtest/gtest.h>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/TextMesh.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Runner/Gun.h"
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
    ASSERT_FALSE(labels.empty());
    for (const auto* label : labels) EXPECT_EQ(label->text, CubeNumberTable::Label(level));
    if (level > 1) {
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
    if (i > 0) EXPECT_GT(guns[i]->openingLevel, guns[i - 1]->openingLevel);
    EXPECT_FALSE(guns[i]->additionGunPackObjects.empty());
  }
}

}  // namespace

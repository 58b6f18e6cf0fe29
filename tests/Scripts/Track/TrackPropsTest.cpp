// The track's small props: the scrolling speed ray and the skinned-to-static model swap.
#include <gtest/gtest.h>

#include <memory>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/SkinnedMeshRenderer.h"
#include "Scripts/Track/SpeedChangerRay.h"
#include "Scripts/Track/ToMeshRendener.h"

namespace {

TEST(TrackPropsTest, ASpeedRayScrollsOnlyItsOwnCopyOfTheMaterial) {
  engine::HeadlessDriver driver;
  auto shared = std::make_shared<engine::Material>();
  engine::GameObject* strip = engine::GameObject::Create("Strip");
  // The tag is set before the component is added, so it is already in place when the ray starts.
  strip->tag = SpeedChangerRay::kGreenRayTag;
  strip->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(shared);
  auto* ray = strip->AddComponent<SpeedChangerRay>();
  ray->rayObj = strip;
  driver.Step();
  // Together with the single step above this makes one second of scrolling, so the expected offset
  // of -0.75 is also the speed per second for this tag.
  driver.RunSeconds(1.f - engine::HeadlessDriver::kFrame, engine::HeadlessDriver::kFrame);
  // Stops the test here if the ray has not made its material yet, since the next lines dereference
  // it.
  ASSERT_TRUE(ray->rayMat);
  EXPECT_NEAR(ray->rayMat->mainTextureOffset.y, -0.75f, 0.02f);
  EXPECT_FLOAT_EQ(ray->rayMat->mainTextureOffset.x, 0.f);
  EXPECT_FLOAT_EQ(shared->mainTextureOffset.y, 0.f) << "other strips share the asset";
}

// The swap has to carry both the material and the mesh over to the static components, then remove
// the skinned renderer and finally itself, leaving a plain mesh object.
TEST(TrackPropsTest, ASkinnedFigureBecomesAStaticMeshWithTheSameLook) {
  engine::HeadlessDriver driver;
  auto look = std::make_shared<engine::Material>();
  engine::GameObject* figure = engine::GameObject::Create("Figure");
  figure->AddComponent<engine::SkinnedMeshRenderer>(engine::Mesh::Named("posedMan"))->SetSharedMaterial(look);
  figure->AddComponent<ToMeshRendener>();
  driver.Step(2);
  EXPECT_EQ(figure->GetComponent<engine::SkinnedMeshRenderer>(), nullptr);
  ASSERT_NE(figure->GetComponent<engine::MeshRenderer>(), nullptr);
  EXPECT_EQ(figure->GetComponent<engine::MeshRenderer>()->sharedMaterial(), look);
  ASSERT_NE(figure->GetComponent<engine::MeshFilter>(), nullptr);
  // Comparing with a second Named call relies on the same name giving an equal mesh.
  EXPECT_EQ(figure->GetComponent<engine::MeshFilter>()->mesh, engine::Mesh::Named("posedMan"));
  EXPECT_EQ(figure->GetComponent<ToMeshRendener>(), nullptr);
}

}  // namespace

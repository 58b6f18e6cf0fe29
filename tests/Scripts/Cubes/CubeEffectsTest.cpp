// The effect copies a cube leaves behind (the burst of a collected cube, a bomb's blast) go once
// they have played, so a long run does not pile them up.
#include <gtest/gtest.h>

#include "Engine/Render/ParticleSystem.h"
#include "Scripts/Cubes/Cube.h"
#include "tests/Scripts/Track/TrackFixture.h"

namespace {

using CubeEffectsTest = TrackFixture;

TEST_F(CubeEffectsTest, TheCollectBurstGoesAfterItsParticlesHaveDied) {
  engine::GameObject* burst = engine::GameObject::CreateTemplate("StackEffect");
  burst->tag = "stackEffect";
  auto* particles = burst->AddComponent<engine::ParticleSystem>();
  particles->duration = 0.5f;
  particles->startLifetime = 0.5f;
  game->stackEffect = burst;

  Cube* cube = engine::Instantiate(cubeTemplates[2].get());
  for (int i = 0; i < 3; ++i) cube->DestroyMe();
  EXPECT_EQ(engine::GameObject::FindGameObjectsWithTag("stackEffect").size(), 3u);
  driver->RunSeconds(0.9f);
  EXPECT_EQ(engine::GameObject::FindGameObjectsWithTag("stackEffect").size(), 3u) << "still playing";
  driver->RunSeconds(0.2f);
  EXPECT_TRUE(engine::GameObject::FindGameObjectsWithTag("stackEffect").empty());
}

TEST_F(CubeEffectsTest, ABombsBlastGoesAfterItHasPlayed) {
  Cube* bomb = engine::Instantiate(control->bombCubePrefab.get());
  driver->Step();
  engine::Ref<engine::GameObject> blast = &bomb->bombEffect->gameObject();
  const float lifetime = bomb->bombEffect->duration + bomb->bombEffect->startLifetime;
  bomb->Go();
  driver->RunSeconds(2.1f);
  ASSERT_TRUE(blast);
  EXPECT_EQ(blast->transform().parent(), nullptr) << "detached from the bomb, which has gone";
  driver->RunSeconds(lifetime + 0.1f);
  EXPECT_FALSE(blast);
}

}  // namespace

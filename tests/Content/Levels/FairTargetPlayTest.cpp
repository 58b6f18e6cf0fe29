// The fairness rule against the game itself: a blocking target priced at its fair limit,
// met by the runner with the two guns of the run's start at the base fire range, falls
// before the runner reaches it; one that asks more than even the ideal fire does not.
#include <gtest/gtest.h>

#include <vector>

#include "Content/Scenes/Level/RunnerTrackBuilder.h"
#include "Content/Scenes/LevelData.h"
#include "Engine/Core/GameObject.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Track/Man.h"
#include "Scripts/Track/Obstacle.h"
#include "tests/Content/Runner/TrackManagers.h"
#include "tests/Scripts/Runner/RunnerTestScene.h"
#include "tools/levelgen/LevelRules.h"

namespace {

using Kind = TrackPiece::Kind;

constexpr float kFireRate = 10.f;
constexpr float kDamage = 1.f;
constexpr float kTargetZ = 30.f;
constexpr int kLevel = 4;  // a level of the base fire range

bool Fallen(engine::GameObject& placed) {
  if (const auto* man = placed.GetComponent<Man>()) return man->isDead;
  if (const auto* obstacle = placed.GetComponent<Obstacle>()) return obstacle->_isBreaking;
  return !placed.GetComponent<CubeSpawner>()->isClosedCube;
}

TEST(FairTargetPlayTest, ATargetAtItsFairLimitFallsBeforeTheRunnerReachesIt) {
  const struct {
    const char* what;
    TrackPiece piece;
    // Of the fair limit: 1.2 asks a fifth more than every bullet of both guns delivers.
    float share;
    bool falls;
  } cases[] = {
      {"a man", {.kind = Kind::Man}, 1.f, true},
      {"an obstacle aimed at off its middle", {.kind = Kind::Obstacle, .x = 0.8f}, 1.f, true},
      {"a closed box", {.kind = Kind::CubeBox, .closed = true}, 1.f, true},
      {"a man beyond the fire", {.kind = Kind::Man}, 1.2f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    runner_test::RunnerTestScene scene;
    runner_test::BuildTrackManagers(scene, kFireRate * kDamage);
    std::vector<TrackPiece> track{c.piece};
    track[0].z = kTargetZ;
    const float ratio = c.share * levelgen::FairStrengthLimit(track, 0, kLevel);
    (c.piece.closed ? track[0].closingRatio : track[0].ratio) = ratio;
    engine::GameObject* root = engine::GameObject::Create("Track");
    RunnerTrackBuilder::PlacePiece(track[0], root->transform());

    RunObject* runner = scene.MakeRunner(kFireRate);
    runner->guns.front()->SetGunProperty(kFireRate, kDamage, levelgen::kBaseFireRange);
    runner->SetGunCount(levelgen::kGunsAtStart, true);
    scene.driver.Step(10, runner_test::RunnerTestScene::kFrame);  // the piece's start and deferred parts
    runner->GunsFireEnabled(true);
    // Fallen before the runner's front reaches the target's face.
    const float contact = kTargetZ - levelgen::HalfDepth(track[0]) - levelgen::kRunnerHalfLength;
    engine::GameObject* placed = &root->transform().GetChild(0)->gameObject();
    while (runner->transform().position().z < contact) scene.Drive();
    EXPECT_EQ(Fallen(*placed), c.falls) << "ratio " << ratio;
  }
}

}  // namespace

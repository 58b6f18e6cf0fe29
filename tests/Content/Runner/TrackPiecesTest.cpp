// The track pieces as a level places them from their templates, shot by a gun at the largest
// fixed step: each target counts down, breaks, upgrades or opens, so the templates carry the
// tags, colliders at gun height and parts (displays, shells, animator) the game reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Content/Scenes/Level/RunnerTrackBuilder.h"
#include "Content/Scenes/LevelData.h"
#include "Content/Templates/GameTemplates.h"
#include "Content/Templates/TrackTemplates.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Animator.h"
#include "Engine/UI/UI.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Gates/Gate.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Services/FirebaseRemoteConfig.h"
#include "Scripts/Track/Man.h"
#include "Scripts/Track/Obstacle.h"
#include "tests/Content/Runner/TrackManagers.h"
#include "tests/Scripts/Runner/RunnerTestScene.h"

namespace {

// Runs one case per piece kind: build a scene, place the piece, let it start, check its state,
// shoot at it for two seconds, then check what the shots did. The managers must exist before the
// piece is placed and stepped, since the pieces read them when they start. The gun is made only
// after the first check, so that check sees values no bullet has touched. The constant serves both
// as the physics step and as the frame time handed to the driver, so the two advance together.
constexpr float kLargestStep = 0.025f;

TEST(TrackPiecesTest, EachPieceTakesTheShotsOfAGunAtRunnerHeight) {
  struct Case {
    const char* what;
    TrackPiece piece;
    // Runs once the piece has started and before the gun exists.
    std::function<bool(engine::GameObject& placed)> before;
    // The piece, or null once it has removed itself.
    std::function<bool(engine::GameObject* placed)> after;
  };
  // These four fetch the component that drives a piece. A case has to use the one matching its
  // kind, as the predicates dereference the result straight away.
  const auto obstacle = [](engine::GameObject& g) { return g.GetComponent<Obstacle>(); };
  const auto man = [](engine::GameObject& g) { return g.GetComponent<Man>(); };
  const auto box = [](engine::GameObject& g) { return g.GetComponent<CubeSpawner>(); };
  const auto gate = [](engine::GameObject& g) { return g.GetComponent<Gate>(); };
  // Every brick still held in the wall, none fallen out.
  const auto bricksHeld = [](const Gate& g) {
    // A brick that is gone, inactive or handed over to physics counts as fallen. An empty list
    // would pass, which is why the walled gate's case also asks for at least four bricks.
    return std::all_of(g.fallBricks.begin(), g.fallBricks.end(), [](const engine::Ref<engine::GameObject>& b) {
      return b && b->activeInHierarchy() && b->GetComponent<engine::Rigidbody>()->isKinematic();
    });
  };
  // Obstacle and man start from the damage per second: 2 gives 16 at ratio 1, so their 0.5 gives
  // the 8 expected here. The obstacle may have removed itself by the end, so null passes for it;
  // every other case needs the piece still there, a dead man included. The pieces are built
  // directly and do not go through TrackLayout::Parse.
  const Case cases[] = {
      {"an obstacle breaks", {.kind = TrackPiece::Kind::Obstacle, .ratio = 0.5f},
       [&](engine::GameObject& g) { return obstacle(g)->value == 8.f; },
       [&](engine::GameObject* g) { return g == nullptr || (obstacle(*g)->value == 0.f && obstacle(*g)->_isBreaking); }},
      {"a man dies", {.kind = TrackPiece::Kind::Man, .ratio = 0.5f},
       [&](engine::GameObject& g) { return man(g)->value == 8.f && !man(g)->animator->GetBool("Die"); },
       [&](engine::GameObject* g) { return g && man(*g)->isDead && man(*g)->animator->GetBool("Die"); }},
      {"a man holds his box until he dies", {.kind = TrackPiece::Kind::Man, .ratio = 0.5f, .hasCube = true},
       [&](engine::GameObject& g) { return man(g)->animator->GetBool("HoldCube") && man(g)->cubeSpawnerObj; },
       [&](engine::GameObject* g) { return g && man(*g)->isDead; }},
      {"an open box fills its stars and upgrades its cube", {.kind = TrackPiece::Kind::CubeBox},
       [&](engine::GameObject& g) { return box(g)->upgradeValueIndex == 0 && box(g)->currentCube; },
       [&](engine::GameObject* g) { return g && box(*g)->upgradeValueIndex >= 1 && box(*g)->cubeUpPanelObj; }},
      {"a closed box is shot open", {.kind = TrackPiece::Kind::CubeBox, .closed = true, .closingRatio = 0.5f},
       [&](engine::GameObject& g) { return box(g)->isClosedCube && box(g)->closedBoxIns && box(g)->closedBoxBarObj; },
       [&](engine::GameObject* g) { return g && !box(*g)->isClosedCube; }},
      {"a trap gate is shot up to the other look", {.kind = TrackPiece::Kind::Gate, .ratio = -0.5f, .gateType = 1},
       [&](engine::GameObject& g) {
         // A gate's number does not come from the 16 used for obstacle and man: ratio -0.5 reads
         // -10 here. Exactly one look is active at a time, the negative one until the shots lift
         // the value above zero.
         return gate(g)->value == -10.f && gate(g)->gateObjNegative->activeSelf() && !gate(g)->gateObjPositive->activeSelf();
       },
       [&](engine::GameObject* g) { return g && gate(*g)->value > 0.f && gate(*g)->gateObjPositive->activeSelf(); }},
      {"a walled gate's bricks fall, then its wall, then its number climbs",
       {.kind = TrackPiece::Kind::Gate, .ratio = 0.f, .gateType = 2, .wall = true},
       [&](engine::GameObject& g) {
         // All bricks must be kinematic before the first shot, otherwise bricks that dropped on
         // their own would look like bricks shot loose.
         return gate(g)->hasWall && gate(g)->wallObj->activeSelf() && gate(g)->fallBricks.size() >= 4 && bricksHeld(*gate(g));
       },
       [&](engine::GameObject* g) {
         // Null when the gate has removed itself, which fails the case instead of dereferencing
         // nothing.
         const Gate* placed = g ? gate(*g) : nullptr;
         // The gate starts from ratio 0, so a value above zero shows that shots reached the gate
         // itself. Bricks already destroyed pass, while one still kinematic means it never fell.
         return placed && !placed->hasWall && placed->value > 0.f &&
                std::none_of(placed->fallBricks.begin(), placed->fallBricks.end(),
                             [](const engine::Ref<engine::GameObject>& b) {
                               return b && b->GetComponent<engine::Rigidbody>()->isKinematic();
                             });
       }},
  };
  // The scene is local to the loop body, so no case sees the pieces, bullets or managers of the
  // one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runner_test::RunnerTestScene scene;
    engine::Time::SetFixedDeltaTime(kLargestStep);
    // The run's damage per second of 2: a start value of 16 for a ratio of 1.
    runner_test::BuildTrackManagers(scene, 2.f);
    // An empty parent of its own, so that its child count tells how many objects PlacePiece added.
    engine::GameObject* track = engine::GameObject::Create("Track");
    // The cases are const, so a copy takes the place on the track: z 6, ahead of the gun at z 0.
    TrackPiece piece = c.piece;
    piece.z = 6.f;
    RunnerTrackBuilder::PlacePiece(piece, track->transform());
    // Ten steps of 0.025 make a quarter of a second.
    scene.driver.Step(10, kLargestStep);  // the pieces' starts, the boxes' deferred parts
    // Guards the GetChild(0) below and shows that a piece is a single root object, whatever parts
    // it carries.
    ASSERT_EQ(track->transform().childCount(), 1);
    // Held as a Ref and not a plain pointer because the shots may destroy the piece; get() then
    // yields the null that the obstacle's check accepts.
    const engine::Ref<engine::GameObject> placed = &track->transform().GetChild(0)->gameObject();
    EXPECT_TRUE(c.before(*placed));
    // The runner's guns fire from half a unit above the floor.
    Gun* gun = scene.MakeGun({0.f, 0.5f, 0.f}, 10.f, Gun::ShootType::singleShoot, 1.f, 15.f);
    gun->FireEnabled(true);
    // Two seconds at 0.025 are 80 steps, the whole time a piece has to reach its end state.
    scene.driver.RunSeconds(2.f, kLargestStep);
    gun->FireEnabled(false);
    EXPECT_TRUE(c.after(placed.get()));
  }
}

}  // namespace

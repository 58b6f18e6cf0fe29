// The runner: steering within the bounds, speed rays, push-backs once per object with their
// fire-rate penalty, the gun count and its layout, the gates it drives through, and one end
// per run whatever ends it.
#include "Scripts/Runner/RunObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/BoxCollider.h"
#include "Content/Scenes/Level/RunnerTrackBuilder.h"
#include "Content/Scenes/LevelData.h"
#include "Engine/Log/LogFormat.h"
#include "Engine/UI/Text.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Gates/Gate.h"
#include "Scripts/Track/Obstacle.h"
#include "tests/Scripts/Runner/RunnerTestScene.h"

namespace runner_test {
namespace {

constexpr float kForwardPerFrame = RunnerTestScene::kFrame * 8.75f;

// A trigger across the track with a tag, its front face at z = `z`.
engine::GameObject* Strip(const std::string& tag, float z, float length = 1.f, float width = 8.f) {
  engine::GameObject* go = engine::GameObject::Create("Strip_" + tag);
  go->tag = tag;
  go->transform().SetPosition({0.f, 0.25f, z + length * 0.5f});
  go->AddComponent<engine::BoxCollider>(engine::Vector3{width, 0.5f, length})->SetIsTrigger(true);
  return go;
}

TEST(RunObjectTest, SteeringStopsExactlyAtEitherBoundAndTheRunnerGoesForwardAtItsSpeed) {
  struct Case {
    float steer, x;
  };
  for (const Case& c : {Case{1.f, 3.f}, Case{-1.f, -3.f}, Case{0.05f, 0.05f * 30.f}}) {
    SCOPED_TRACE(c.steer);
    RunnerTestScene scene;
    RunObject* runner = scene.MakeRunner();
    scene.driver.Step(1, RunnerTestScene::kFrame);
    scene.Drive(c.steer, 30);
    EXPECT_FLOAT_EQ(runner->transform().position().x, c.x);
    EXPECT_NEAR(runner->transform().position().z, 30 * kForwardPerFrame, 1e-3f);
  }
}

TEST(RunObjectTest, ASpeedRaySpeedsUpOrSlowsDownWhileTheRunnerIsOnIt) {
  struct Case {
    const char* tag;
    float factor;
  };
  for (const Case& c : {Case{"greenRay", RunObject::kGreenRaySpeedFactor}, Case{"redRay", RunObject::kRedRaySpeedFactor}}) {
    SCOPED_TRACE(c.tag);
    RunnerTestScene scene;
    RunObject* runner = scene.MakeRunner();
    Strip(c.tag, 2.f, 3.f);
    scene.driver.Step(1, RunnerTestScene::kFrame);
    float fastest = 0.f;
    float slowest = 1.f;
    while (runner->transform().position().z < 8.f) {
      scene.Drive();
      fastest = std::max(fastest, runner->moveVector.z);
      slowest = std::min(slowest, runner->moveVector.z);
    }
    EXPECT_NEAR(c.factor > 1.f ? fastest : slowest, kForwardPerFrame * c.factor, 1e-5f);
    // Off the ray: the factor is 1 again from the next frame on.
    EXPECT_FALSE(runner->inSpeedRay);
    EXPECT_FLOAT_EQ(runner->speedFactor, 1.f);
    scene.Drive();
    EXPECT_NEAR(runner->moveVector.z, kForwardPerFrame, 1e-6f);
  }
}

TEST(RunObjectTest, EachSolidObjectPushesBackOnceWithOneFireRateLoss) {
  struct Case {
    const char* tag;
    float fireRate, fireRateAfter;
  };
  const Case cases[] = {
      {"obstacle", 2.f, 1.8f},
      {"man", 2.f, 1.8f},
      {"man", 0.75f, 0.7f},  // the loss stops at the minimum rate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    SCOPED_TRACE(c.fireRate);
    RunnerTestScene scene;
    RunObject* runner = scene.MakeRunner(c.fireRate);
    engine::GameObject* wall = Strip(c.tag, 3.f, 0.5f);
    scene.driver.Step(1, RunnerTestScene::kFrame);
    Gun* gun = runner->guns.front().get();
    float furthest = 0.f;
    while (!runner->isMovingBack && runner->transform().position().z < 10.f) scene.Drive();
    ASSERT_TRUE(runner->isMovingBack);
    furthest = runner->transform().position().z;
    EXPECT_FLOAT_EQ(gun->fireRate, c.fireRateAfter);
    scene.Drive(0.f, static_cast<int>(RunObject::kMoveBackSeconds / RunnerTestScene::kFrame) + 1);
    EXPECT_FALSE(runner->isMovingBack);
    // 0.4 s at 22 units a second backwards.
    EXPECT_NEAR(furthest - runner->transform().position().z, 8.8f, 0.5f);
    // The second time the runner drives through.
    while (runner->transform().position().z < 6.f) scene.Drive();
    EXPECT_FLOAT_EQ(gun->fireRate, c.fireRateAfter);
    ASSERT_EQ(runner->hittedObjects.size(), 1u);
    EXPECT_EQ(runner->hittedObjects.front().get(), wall);
  }
}

TEST(RunObjectTest, ABoxIsCollectedWhenOpenAndPushesBackWhenClosed) {
  struct Case {
    bool closed;
  };
  for (const Case& c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.closed);
    RunnerTestScene scene;
    RunObject* runner = scene.MakeRunner();
    engine::GameObject* go = Strip("cubeSpawner", 3.f, 0.5f, 1.f);
    CubeSpawner* box = go->AddComponent<CubeSpawner>();
    box->isClosedCube = c.closed;
    scene.driver.Step(1, RunnerTestScene::kFrame);
    while (runner->transform().position().z < 3.f && !runner->isMovingBack) scene.Drive();
    EXPECT_EQ(runner->isMovingBack, c.closed);
    EXPECT_EQ(go->activeSelf(), c.closed) << "an open box is collected and goes";
  }
}

TEST(RunObjectTest, APushBackShowsAPenaltyTextThatRisesFadesAndGoesBackToItsPool) {
  struct Case {
    const char* what;
    bool pooled;
  };
  for (const Case& c : {Case{"from the pool", true}, Case{"made when there is no pool", false}}) {
    SCOPED_TRACE(c.what);
    RunnerTestScene scene;
    engine::GameObject* templ = engine::GameObject::CreateTemplate("PenaltyText");
    templ->AddComponent<engine::Text>("-10%");
    engine::GameObject* managers = engine::GameObject::Create("GameManager");
    if (c.pooled) managers->SetActive(false);  // its pool is made from the template when it wakes
    GameManager* game = managers->AddComponent<GameManager>();
    game->SetEnabled(false);
    game->hitObstaclePunishmentTextObjPrefab = templ;
    managers->SetActive(true);
    RunObject* runner = scene.MakeRunner();
    Strip("man", 2.f, 0.5f);
    scene.driver.Step(1, RunnerTestScene::kFrame);
    while (!runner->isMovingBack) scene.Drive();
    std::vector<engine::Text*> shown;
    for (engine::Text* t : scene.driver.engine().FindObjectsOfType<engine::Text>()) shown.push_back(t);
    ASSERT_EQ(shown.size(), 1u);
    engine::Text* text = shown.front();
    EXPECT_FLOAT_EQ(text->color.a, 1.f);
    const float startY = text->transform().position().y;
    scene.driver.RunSeconds(0.7f, RunnerTestScene::kFrame);
    EXPECT_GT(text->transform().position().y, startY + 60.f);
    EXPECT_LT(text->color.a, 0.3f);
    scene.driver.RunSeconds(0.2f, RunnerTestScene::kFrame);
    // Back in the pool; a text made without one stays where it ended.
    EXPECT_EQ(text->gameObject().activeInHierarchy(), !c.pooled);
  }
}

TEST(RunObjectTest, APushBackSteersSidewaysAndIgnoresTheForwardStepItIsGiven) {
  RunnerTestScene scene;
  RunObject* runner = scene.MakeRunner();
  Strip("obstacle", 1.f, 0.5f);
  scene.driver.Step(1, RunnerTestScene::kFrame);
  while (!runner->isMovingBack) scene.Drive();
  runner->Move({0.25f, 0.f, 5.f});
  EXPECT_FLOAT_EQ(runner->moveVector.x, 0.25f);
  EXPECT_FLOAT_EQ(runner->moveVector.z, runner->moveBackSpeed * RunnerTestScene::kFrame);
}

TEST(RunObjectTest, TheGunCountLaysTheCopiesOutSideBySideAndWidensTheRunner) {
  struct Case {
    int count;
    bool inStart;
    std::vector<float> offsets;
  };
  const Case cases[] = {
      {2, true, {-0.375f, 0.375f}},
      {3, false, {-0.75f, 0.f, 0.75f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    RunnerTestScene scene;
    RunObject* runner = scene.MakeRunner();
    runner->transform().SetPosition({1.f, 0.5f, 4.f});
    Gun* mounted = runner->guns.front().get();
    const engine::Ref<Gun> mountedRef = mounted;
    mounted->SetGunProperty(3.f, 4.f, 20.f);
    mounted->shootType = Gun::ShootType::tripleShoot;
    runner->SetGunCount(c.count, c.inStart);
    ASSERT_EQ(runner->guns.size(), static_cast<std::size_t>(c.count));
    for (int i = 0; i < c.count; ++i) {
      SCOPED_TRACE(i);
      Gun* gun = runner->guns[i].get();
      EXPECT_EQ(gun->transform().parent(), &runner->transform());
      EXPECT_NEAR(gun->transform().position().x, 1.f + c.offsets[i], 1e-5f);
      EXPECT_EQ(gun->canFire, !c.inStart);
      EXPECT_EQ(gun->isFiring(), !c.inStart);
      EXPECT_FLOAT_EQ(gun->damage, 4.f);
      EXPECT_EQ(gun->shootType, Gun::ShootType::tripleShoot);
    }
    EXPECT_FLOAT_EQ(runner->collider->size().x, RunObject::kColliderWidthPerGun * static_cast<float>(c.count));
    EXPECT_EQ(scene.control->runGun.get(), runner->guns.front().get());
    scene.driver.Step(1, RunnerTestScene::kFrame);
    EXPECT_FALSE(mountedRef) << "the mounted gun goes once copied";
  }
}

TEST(RunObjectTest, SetGunCountWithNoGunLeftOnlyCleansTheList) {
  RunnerTestScene scene;
  RunObject* runner = scene.MakeRunner();
  engine::Destroy(&runner->guns.front()->gameObject());
  scene.driver.Step(1, RunnerTestScene::kFrame);
  runner->SetGunCount(2, true);
  EXPECT_TRUE(runner->guns.empty());
  EXPECT_TRUE(scene.driver.log().Contains("SetGunCount: no valid gun in list (count=1, target=2)"));
}

TEST(RunObjectTest, DoubleGunPutsTwoCopiesOnTheDoublePointsOnce) {
  RunnerTestScene scene;
  RunObject* runner = scene.MakeRunner();
  engine::GameObject* points = engine::GameObject::Create("DoublePoints", &runner->transform());
  for (float x : {-0.6f, 0.6f}) {
    engine::GameObject::Create("Point", &points->transform())->transform().SetLocalPosition({x, 0.f, 0.2f});
  }
  runner->doublePointsTr = &points->transform();
  runner->DoubleGun(false);
  ASSERT_EQ(runner->guns.size(), 2u);
  EXPECT_NEAR(runner->guns[0]->transform().localPosition().x, -0.6f, 1e-5f);
  EXPECT_NEAR(runner->guns[1]->transform().localPosition().x, 0.6f, 1e-5f);
  EXPECT_TRUE(runner->guns[1]->isFiring());
  runner->DoubleGun(false);
  EXPECT_EQ(runner->guns.size(), 2u);
}

TEST(RunObjectTest, TheFirstSteeringFrameStartsFromThePointOfTheStartingPress) {
  RunnerTestScene scene;
  RunObject* runner = scene.MakeRunner();
  scene.control->SetEnabled(true);  // its input drives the runner here
  scene.driver.Step(1, RunnerTestScene::kFrame);
  scene.control->sectionType = GeneralControl::SectionType::RunSection;
  scene.control->lastTouchPointX = 0.2f;  // left over from a drag of the upgrade section
  scene.driver.PointerDown({0.8f, 0.3f});
  scene.driver.Step(1, RunnerTestScene::kFrame);
  ASSERT_TRUE(scene.control->startRun);
  EXPECT_FLOAT_EQ(runner->moveVector.x, 0.f) << "the runner jumped towards the press";
  scene.driver.PointerMove({0.81f, 0.3f});
  scene.driver.Step(1, RunnerTestScene::kFrame);
  // The drag of this frame only (a hundredth of the screen), not the way from the old point.
  EXPECT_NEAR(runner->moveVector.x, 0.01f * RunnerTestScene::kFrame * scene.control->swerveSpeed * 540.f, 1e-3f);
}

// Gates as a level places them, in front of a runner carrying two guns of fire rate 4,
// damage 10 and range 30 at a damage per second of 10 (gate limit 100, wall limit 80).
struct GateRun {
  explicit GateRun(bool firing = false) {
    scene.control->damagePerSecond = 10.f;
    runner = scene.MakeRunner();
    runner->guns.front()->SetGunProperty(4.f, 10.f, 30.f);
    runner->SetGunCount(2, !firing);
    track = engine::GameObject::Create("Track");
  }

  Gate* Place(Gate::GateType type, float ratio, float x, float z, bool wall = false) {
    TrackPiece piece{.kind = TrackPiece::Kind::Gate, .x = x, .z = z, .ratio = ratio, .gateType = static_cast<int>(type),
                     .wall = wall};
    return RunnerTrackBuilder::PlacePiece(piece, track->transform())->GetComponent<Gate>();
  }

  // Drives straight on until the runner is past `z` (or has been pushed back).
  void DriveTo(float z) {
    scene.driver.Step(1, RunnerTestScene::kFrame);  // the gates' first frame
    while (runner->transform().position().z < z && !runner->isMovingBack) scene.Drive();
  }

  RunnerTestScene scene;
  RunObject* runner = nullptr;
  engine::GameObject* track = nullptr;
};

TEST(RunObjectGateTest, EachGateTypeChangesEveryGunAndTheGateGoes) {
  using Type = Gate::GateType;
  using Shoot = Gun::ShootType;
  struct Case {
    const char* what;
    Type type;
    float ratio;
    Shoot shootBefore;
    float fireRate, damage, fireRange;  // after the gate
    int guns;
    Shoot shootAfter;
  };
  const Case cases[] = {
      {"fire rate at half its limit", Type::FireRate, 0.5f, Shoot::singleShoot, 6.f, 10.f, 30.f, 2, Shoot::singleShoot},
      {"damage at its limit doubles", Type::Damage, 1.f, Shoot::singleShoot, 4.f, 20.f, 30.f, 2, Shoot::singleShoot},
      {"range beyond its limit only doubles", Type::FireRange, 3.f, Shoot::singleShoot, 4.f, 10.f, 60.f, 2,
       Shoot::singleShoot},
      {"a trap gate lowers damage", Type::Damage, -0.4f, Shoot::singleShoot, 4.f, 6.f, 30.f, 2, Shoot::singleShoot},
      {"a deep trap gives the minimum rate", Type::FireRate, -1.5f, Shoot::singleShoot, Gun::kMinFireRate, 10.f, 30.f, 2,
       Shoot::singleShoot},
      {"one more gun", Type::GunPlus, 1.f, Shoot::tripleShoot, 4.f, 10.f, 30.f, 3, Shoot::tripleShoot},
      {"double", Type::DoubleShoot, 1.f, Shoot::singleShoot, 4.f, 10.f, 30.f, 2, Shoot::doubleShoot},
      {"double on triple keeps triple", Type::DoubleShoot, 1.f, Shoot::tripleShoot, 4.f, 10.f, 30.f, 2,
       Shoot::tripleShoot},
      {"triple", Type::TripleShoot, 1.f, Shoot::doubleShoot, 4.f, 10.f, 30.f, 2, Shoot::tripleShoot},
      {"penta", Type::PentaShoot, 1.f, Shoot::singleShoot, 4.f, 10.f, 30.f, 2, Shoot::pentaShoot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GateRun run;
    for (auto& gun : run.runner->guns) gun->shootType = c.shootBefore;
    const engine::Ref<Gate> gate = run.Place(c.type, c.ratio, 0.f, 3.f);
    run.DriveTo(4.f);
    EXPECT_FALSE(run.runner->isMovingBack);
    EXPECT_FALSE(gate) << "a passed gate is removed";
    ASSERT_EQ(run.runner->guns.size(), static_cast<std::size_t>(c.guns));
    for (const auto& gun : run.runner->guns) {
      EXPECT_FLOAT_EQ(gun->fireRate, c.fireRate);
      EXPECT_FLOAT_EQ(gun->damage, c.damage);
      EXPECT_FLOAT_EQ(gun->fireRange, c.fireRange);
      EXPECT_EQ(gun->shootType, c.shootAfter);
    }
    if (c.type == Type::GunPlus) {
      EXPECT_TRUE(run.runner->guns.back()->isFiring()) << "the new guns fire at once";
      EXPECT_FLOAT_EQ(run.runner->collider->size().x, 3.f * RunObject::kColliderWidthPerGun);
    }
    EXPECT_TRUE(run.scene.driver.log().Contains("Damage " + engine::LogFormat::Float(c.damage)));
  }
}

TEST(RunObjectGateTest, OfTwoGatesSideBySideOnlyTheOneTakenFirstCounts) {
  // Centred, the runner's two guns reach both frames in the same step; steered, it meets one.
  struct Case {
    const char* what;
    float steer;
  };
  for (const Case& c : {Case{"both met at once", 0.f}, Case{"steered to the right one", 0.3f}}) {
    SCOPED_TRACE(c.what);
    GateRun run;
    const engine::Ref<Gate> left = run.Place(Gate::GateType::FireRate, 1.f, -1.8f, 3.f);
    const engine::Ref<Gate> right = run.Place(Gate::GateType::Damage, 1.f, 1.8f, 3.f);
    run.scene.driver.Step(1, RunnerTestScene::kFrame);
    while (run.runner->transform().position().z < 8.f) run.scene.Drive(c.steer);
    const Gun& gun = *run.runner->guns.front();
    const bool fireRateTaken = gun.fireRate == 8.f;
    const bool damageTaken = gun.damage == 20.f;
    EXPECT_NE(fireRateTaken, damageTaken) << "rate " << gun.fireRate << ", damage " << gun.damage;
    if (c.steer > 0.f) {
      EXPECT_TRUE(damageTaken);
    }
    // The one not taken stands on, closed.
    const engine::Ref<Gate>& other = fireRateTaken ? right : left;
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->GetComponent<engine::Collider>()->enabled());
    EXPECT_FALSE(fireRateTaken ? left : right);
  }
}

TEST(RunObjectGateTest, AStandingWallPushesBackOnceAndTheGateStaysUntaken) {
  GateRun run;
  const engine::Ref<Gate> gate = run.Place(Gate::GateType::Damage, 1.f, 0.f, 3.f, true);
  run.DriveTo(4.f);
  ASSERT_TRUE(run.runner->isMovingBack);
  EXPECT_EQ(run.runner->triggeredGate.get(), gate.get());
  for (const auto& gun : run.runner->guns) {
    EXPECT_FLOAT_EQ(gun->fireRate, 4.f * RunObject::kPushBackFireRateFactor);
    EXPECT_FLOAT_EQ(gun->damage, 10.f) << "a walled gate gives nothing";
  }
  // The second time the runner drives through the wall, still without the gate's effect.
  run.scene.Drive(0.f, static_cast<int>(RunObject::kMoveBackSeconds / RunnerTestScene::kFrame) + 1);
  run.DriveTo(6.f);
  EXPECT_FALSE(run.runner->isMovingBack);
  EXPECT_TRUE(gate && gate->hasWall);
  EXPECT_FLOAT_EQ(run.runner->guns.front()->damage, 10.f);
  EXPECT_FLOAT_EQ(run.runner->guns.front()->fireRate, 4.f * RunObject::kPushBackFireRateFactor);
}

TEST(RunObjectGateTest, AWallShotDownLetsTheRunnerThroughToTheGate) {
  // Two guns of damage 10 at 4 shots a second: the wall of 40 (half the wall limit) falls
  // within half a second, then the shots raise the gate from zero.
  GateRun run(true);
  const engine::Ref<Gate> gate = run.Place(Gate::GateType::Damage, 0.f, 0.f, 20.f, true);
  const engine::Ref<engine::GameObject> brick = gate->fallBricks.front();
  run.DriveTo(21.f);
  EXPECT_TRUE(run.runner->hittedObjects.empty()) << "no push-back";
  EXPECT_FALSE(brick) << "its bricks fell";
  for (const auto& gun : run.runner->guns) EXPECT_GT(gun->damage, 10.f);
  EXPECT_FALSE(gate) << "taken";
}

// The end of a run: whatever ends it and however many things end it in one step, the level
// ends once.
struct RunEndScene {
  RunEndScene() {
    game = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    game->SetEnabled(false);
    runner = scene.MakeRunner();
    ends = GameManager::onLevelFinished.Subscribe([this] { ++levelEnds; });
  }

  // What ends a run, 3 units ahead at `x`: a final box of the last rows (an obstacle the
  // runner cannot push through), a closed final cube box, or a tagged trigger.
  void Place(const std::string& what, float x) {
    engine::GameObject* go = Strip(what == "closedFinalBox" ? "cubeSpawner" : what, 3.f, 0.5f, 1.f);
    go->transform().SetPosition({x, 0.5f, 3.25f});
    if (what == "obstacle") go->AddComponent<Obstacle>()->isFinalObs = true;
    if (what == "closedFinalBox") {
      auto* box = go->AddComponent<CubeSpawner>();
      box->isClosedCube = true;
      box->isFinalCubeSpawner = true;
    }
  }

  // Drives until the run ends; the seconds from then to the level's end.
  float SecondsToLevelEnd() {
    scene.driver.Step(1, RunnerTestScene::kFrame);
    while (!runner->runEnded() && runner->transform().position().z < 20.f) scene.Drive();
    const float ended = engine::Time::time();
    for (int f = 0; f < 300 && levelEnds == 0; ++f) scene.Drive();
    return levelEnds == 0 ? -1.f : engine::Time::time() - ended;
  }

  RunnerTestScene scene;
  GameManager* game = nullptr;
  RunObject* runner = nullptr;
  int levelEnds = 0;
  engine::Connection<> ends;
};

TEST(RunEndTest, WhatEverEndsTheRunAndHoweverManyInOneStepTheLevelEndsOnce) {
  // The camera goes to the last row (1 s), the reward (0.75 s), the camera back (0.75 s),
  // the high score (0.2 s): 2.7 s. The best reward skips to the high score, a closed final
  // box ends the level at once.
  struct Case {
    const char* what;
    std::vector<std::string> ends;  // side by side, met in the same step
    float seconds;
  };
  const Case cases[] = {
      {"two final boxes", {"obstacle", "obstacle"}, 2.7f},
      {"three final boxes", {"obstacle", "obstacle", "obstacle"}, 2.7f},
      {"a final box and a chest", {"obstacle", "chest"}, 2.7f},
      {"the best reward", {"finalBestReward"}, 0.2f},
      {"two closed final boxes", {"closedFinalBox", "closedFinalBox"}, 0.f},
      {"a closed final box and a final box", {"closedFinalBox", "obstacle"}, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunEndScene s;
    // Wide enough for all of them; not firing, so that no bullet opens a closed box first.
    s.runner->SetGunCount(static_cast<int>(c.ends.size()), true);
    const bool closedBox = c.ends.front() == "closedFinalBox";
    if (!closedBox) s.runner->GunsFireEnabled(true);
    for (std::size_t i = 0; i < c.ends.size(); ++i) {
      s.Place(c.ends[i], (static_cast<float>(i) - 0.5f * static_cast<float>(c.ends.size() - 1)) * 1.5f);
    }
    const float seconds = s.SecondsToLevelEnd();
    EXPECT_NEAR(seconds, c.seconds, 0.05f);
    EXPECT_FALSE(s.runner->canMove);
    for (const auto& gun : s.runner->guns) EXPECT_FALSE(gun->canFire);
    s.scene.driver.RunSeconds(3.f, RunnerTestScene::kFrame);
    EXPECT_EQ(s.levelEnds, 1);
    EXPECT_TRUE(s.game->levelSuccess);
  }
}

TEST(RunEndTest, PausesNestAndNothingRestartsARunThatHasEnded) {
  RunEndScene s;
  s.runner->GunsFireEnabled(true);
  auto moving = [&] { return s.runner->canMove && s.runner->guns.front()->canFire; };

  // Two overlapping holds: the first release leaves the runner stopped.
  s.runner->PauseRun();
  s.runner->PauseRun();
  EXPECT_FALSE(moving());
  s.runner->ResumeRun();
  EXPECT_FALSE(moving());
  s.runner->ResumeRun();
  EXPECT_TRUE(moving());
  // A release without a hold is ignored (it does not bank a later hold away).
  s.runner->ResumeRun();
  s.runner->PauseRun();
  EXPECT_FALSE(moving());
  s.runner->ResumeRun();
  EXPECT_TRUE(moving());

  // A hold released after the run ended leaves the runner where the end put it.
  s.runner->PauseRun();
  s.Place("finalBestReward", 0.f);
  s.runner->canMove = true;  // drive into it while held
  EXPECT_GT(s.SecondsToLevelEnd(), 0.f);
  s.runner->ResumeRun();
  EXPECT_EQ(s.runner->pauseCount(), 0);
  EXPECT_FALSE(moving());
}

}  // namespace
}  // namespace runner_test

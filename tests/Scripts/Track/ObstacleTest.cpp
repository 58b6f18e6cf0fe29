/*
 * Builds shootable track targets by hand in a headless engine and checks how their number, box and
 * display respond to hits. A target is placed with its fields already set, then Settle runs the
 * frames in which it starts and takes its value, and after that the tests fire hits and advance
 * time. The fixture pins the run's numbers, so a certain-level target of ratio 1 starts at 80 and
 * the expected remainders follow by subtraction.
 */
#include "Scripts/Track/Obstacle.h"

#include <gtest/gtest.h>

#include "Engine/Physics/Collider.h"
#include "Engine/Render/Animator.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/SkinnedMeshRenderer.h"
#include "Scripts/Track/Man.h"
#include "tests/Scripts/Track/TrackFixture.h"

namespace {

// Zero and negative rates give the same 0.24 s as the very fast rate 50, so a gun with no valid
// rate still yields a usable duration. Rate 1 gives the longest time in the table, 0.32 s.
TEST(ObstacleAnimationTest, TheSpiralKeepsPaceWithTheRunGun) {
  const struct {
    float fireRate, seconds;
  } cases[] = {{0.f, 0.24f}, {-1.f, 0.24f}, {1.f, 0.32f}, {3.5f, 0.28f}, {50.f, 0.24f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(Obstacle::HitAnimationTime(c.fireRate), c.seconds) << c.fireRate;
}

class ObstacleTest : public TrackFixture {
 protected:
  // The base fixture has already built control and the cube templates, which SetMergeFieldHighest
  // copies from. Both numbers are set before a target exists, because Settle is where it takes its
  // value.
  ObstacleTest() {
    SetMergeFieldHighest(8);
    control->damagePerSecond = 10.f;
  }

  // An obstacle at z = 20 with a spiral travelling 4 units up, a box point and a drop point.
  Obstacle* PlaceObstacle(bool withBox) {
    engine::GameObject* obj = engine::GameObject::Create("Obstacle");
    obj->transform().SetPosition({0.f, 0.f, 20.f});
    obj->AddComponent<engine::BoxCollider>(engine::Vector3::one);
    auto* obstacle = obj->AddComponent<Obstacle>();
    // Points are parented to the obstacle, so their world positions are the local ones plus z 20:
    // the drop point (0, 0.5, 3) lies at (0, 0.5, 23).
    auto child = [obj](const char* name, engine::Vector3 local) {
      engine::GameObject* c = engine::GameObject::Create(name, &obj->transform());
      c->transform().SetLocalPosition(local);
      return &c->transform();
    };
    obstacle->spiralTr = child("Spiral", {0.f, 0.f, 0.f});
    obstacle->spiralLastPoint = child("SpiralEnd", {0.f, 4.f, 0.f});
    obstacle->cubePoint = child("CubePoint", {0.f, 2.f, 0.f});
    obstacle->dropPoint = child("DropPoint", {0.f, 0.5f, 3.f});
    obstacle->valueText = child("Value", {})->gameObject().AddComponent<engine::TextMesh>();
    obstacle->hasCube = withBox;
    // The template is assigned even without a box, so a test can turn hasCube on after the start.
    obstacle->cubeSpawnerPrefab = BoxTemplate();
    obstacle->isCertainLevel = true;
    obstacle->certainLevelRatio = 1.f;
    return obstacle;
  }
};

TEST_F(ObstacleTest, ANumberBelowOneBreaksTheObstacleAndDropsItsBoxWhereTheRunnerCollectsIt) {
  Obstacle* obstacle = PlaceObstacle(true);
  Settle();
  EXPECT_FLOAT_EQ(obstacle->value, 80.f);
  EXPECT_EQ(obstacle->valueText->text, "80");
  CubeSpawner* box = obstacle->cubeSpawnerObj.get();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isObstacleCubeSpawner);
  EXPECT_LT(engine::Vector3::Distance(box->transform().position(), {0.f, 2.f, 20.f}), 1e-4f);
  box->StackCube();
  EXPECT_TRUE(control->cubeListStacked.empty()) << "held: not collectable";

  // 80 - 79.5 leaves 0.5, which is below one and breaks the obstacle although it is not zero. The
  // text shows 0 while the value keeps its fraction.
  obstacle->OnHitObstacle(79.5f);
  EXPECT_FLOAT_EQ(obstacle->value, 0.5f);
  EXPECT_EQ(obstacle->valueText->text, "0");
  EXPECT_TRUE(obstacle->_isBreaking);
  EXPECT_FALSE(obstacle->GetComponent<engine::Collider>()->enabled());
  obstacle->OnHitObstacle(10.f);  // breaking: ignored
  EXPECT_FLOAT_EQ(obstacle->value, 0.5f);

  // The Ref turns false once the obstacle is destroyed, which a raw pointer could not show. The
  // box is still used afterwards, so it must not be destroyed along with its holder.
  const engine::Ref<Obstacle> gone = obstacle;
  driver->RunSeconds(0.3f);
  EXPECT_FALSE(gone);
  driver->RunSeconds(0.6f);
  EXPECT_LT(engine::Vector3::Distance(box->transform().position(), {0.f, 0.5f, 23.f}), 1e-3f);
  box->StackCube();
  EXPECT_EQ(control->cubeListStacked.size(), 1u);
}

TEST_F(ObstacleTest, TheSpiralTravelsAndTurnsWithTheDamageTaken) {
  Obstacle* obstacle = PlaceObstacle(false);
  Settle();
  // 40 of 80 is half, so the spiral ends halfway up its 4 units, at y 2, turned by 90 degrees.
  obstacle->OnHitObstacle(40.f);
  EXPECT_FLOAT_EQ(obstacle->breakPercent, 0.5f);
  driver->RunSeconds(0.3f);
  EXPECT_LT(engine::Vector3::Distance(obstacle->spiralTr->position(), {0.f, 2.f, 20.f}), 1e-3f);
  EXPECT_NEAR(obstacle->spiralTr->localEulerAngles().y, 90.f, 0.05f);
  EXPECT_FALSE(obstacle->_isBreaking);
}

TEST_F(ObstacleTest, AFinalObstacleShowsItsHiddenBoxOnTheFirstHitAndReportsItsIndex) {
  Obstacle* obstacle = PlaceObstacle(false);
  obstacle->isFinalObs = true;
  Settle();
  obstacle->SetValue(5.f);
  // hasCube stays false through Settle and is raised only now, so the box comes from the explicit
  // calls below.
  obstacle->hasCube = true;
  obstacle->EnsureFinalCubeSpawnerInitialized();
  obstacle->EnsureFinalCubeSpawnerInitialized();  // once only
  CubeSpawner* box = obstacle->cubeSpawnerObj.get();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isFinalCubeSpawner);
  EXPECT_FALSE(box->gameObject().activeSelf());
  // The final box sits half a unit below the cube point, which is at y 2.
  EXPECT_NEAR(box->transform().position().y, 1.5f, 1e-4f);

  obstacle->OnHitObstacle(2.f);
  EXPECT_TRUE(box->gameObject().activeSelf());
  EXPECT_EQ(obstacle->valueText->text, "3");
}

class ManTest : public ObstacleTest {
 protected:
  // Fields are filled in after AddComponent but before the first frame, so Settle starts the man
  // with them. Each man gets his own deadMat, which lets a test recognise the swap by pointer.
  Man* PlaceMan(bool withBox, bool textClosed) {
    engine::GameObject* obj = engine::GameObject::Create("Man");
    obj->transform().SetPosition({1.f, 0.f, 30.f});
    obj->AddComponent<engine::BoxCollider>(engine::Vector3::one);
    obj->AddComponent<engine::Animator>();
    engine::GameObject* body = engine::GameObject::Create("Body", &obj->transform());
    body->AddComponent<engine::SkinnedMeshRenderer>();
    engine::GameObject* hand = engine::GameObject::Create("Hand", &obj->transform());
    hand->transform().SetLocalPosition({0.f, 1.5f, 0.5f});
    engine::GameObject* text = engine::GameObject::Create("Value", &obj->transform());
    auto* man = obj->AddComponent<Man>();
    man->cubePoint = &hand->transform();
    man->valueText = text->AddComponent<engine::TextMesh>();
    man->hasCube = withBox;
    man->isTextClosed = textClosed;
    man->cubeSpawnerPrefab = BoxTemplate();
    man->isCertainLevel = true;
    man->certainLevelRatio = 1.f;
    man->deadMat = std::make_shared<engine::Material>();
    return man;
  }
};

TEST_F(ManTest, AManDiesBelowOneDropsHisBoxOnTheGroundAndGoesLater) {
  engine::LogCapture log;
  Man* man = PlaceMan(true, false);
  Settle();
  EXPECT_FLOAT_EQ(man->value, 80.f);
  EXPECT_TRUE(man->animator->GetBool("HoldCube"));
  CubeSpawner* box = man->cubeSpawnerObj.get();
  ASSERT_NE(box, nullptr);
  box->StackCube();
  EXPECT_TRUE(control->cubeListStacked.empty()) << "in his hand: not collectable";

  man->OnHitObstacle(50.f);
  EXPECT_EQ(man->valueText->text, "30");
  EXPECT_FALSE(man->isDead);
  // 30 - 29.5 leaves 0.5, below one, so this hit kills where the first did not.
  man->OnHitObstacle(29.5f);
  EXPECT_TRUE(man->isDead);
  EXPECT_TRUE(man->animator->GetBool("Die"));
  EXPECT_FALSE(man->GetComponent<engine::Collider>()->enabled());
  EXPECT_EQ(man->GetComponentInChildren<engine::SkinnedMeshRenderer>()->sharedMaterial(), man->deadMat);
  man->OnHitObstacle(10.f);  // dead: ignored
  // A direct break call on a dead man must not log a second kill, hence the count of 1.
  man->OnBreakObstacle();
  EXPECT_EQ(log.Count("OnKillMan"), 1);

  const engine::Ref<Man> gone = man;
  // The box must be down and collectable after 0.6 s, while the man himself is only required to be
  // gone 2 s later.
  driver->RunSeconds(0.6f);
  EXPECT_NEAR(box->transform().position().y, 1.5f, 1e-3f) << "1 + half the box's height";
  box->StackCube();
  EXPECT_EQ(control->cubeListStacked.size(), 1u);
  driver->RunSeconds(2.f);
  EXPECT_FALSE(gone);
  EXPECT_TRUE(box->IsAlive()) << "the dropped box outlives him";
}

TEST_F(ManTest, AManWithAHiddenNumberStillLosesValue) {
  Man* man = PlaceMan(false, true);
  Settle();
  EXPECT_FALSE(man->valueText->gameObject().activeSelf());
  man->OnHitObstacle(30.f);
  EXPECT_FLOAT_EQ(man->value, 50.f);
  EXPECT_FALSE(man->valueText->gameObject().activeSelf());
}

}  // namespace

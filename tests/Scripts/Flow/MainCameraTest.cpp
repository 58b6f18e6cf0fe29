#include "Scripts/Flow/MainCamera.h"

#include <gtest/gtest.h>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"

namespace {

TEST(MainCameraTest, GlidesOntoTheCameraPointThenFollowsIt) {
  engine::HeadlessDriver driver;
  auto* camera = engine::GameObject::Create("Main Camera")->AddComponent<MainCamera>();
  EXPECT_EQ(MainCamera::Instance(), camera);
  engine::Transform& cam = camera->transform();
  cam.SetPosition({0.f, 10.f, -10.f});
  engine::GameObject* point = engine::GameObject::Create("CameraPoint");
  point->transform().SetPosition({2.f, 3.f, 4.f});
  point->transform().SetEulerAngles({30.f, 0.f, 0.f});

  camera->SetFollowObject(&point->transform(), 0.5f);
  EXPECT_FALSE(camera->isFollow);
  EXPECT_EQ(cam.parent(), &point->transform());
  driver.RunSeconds(0.25f);
  EXPECT_FALSE(camera->isFollow);
  driver.RunSeconds(0.3f);
  ASSERT_TRUE(camera->isFollow);
  EXPECT_EQ(cam.parent(), nullptr);  // detached, keeping the pose of the point
  EXPECT_NEAR(cam.position().x, 2.f, 1e-4f);
  EXPECT_NEAR(cam.position().z, 4.f, 1e-4f);
  EXPECT_NEAR(cam.eulerAngles().x, 30.f, 1e-3f);

  point->transform().SetPosition({12.f, 5.f, 20.f});
  driver.Step(1, 0.1f);
  // x eases by dt x 3.5 = 35 % of the gap; y and z are exact.
  EXPECT_NEAR(cam.position().x, 2.f + 10.f * 0.35f, 1e-3f);
  EXPECT_NEAR(cam.position().y, 5.f, 1e-4f);
  EXPECT_NEAR(cam.position().z, 20.f, 1e-4f);
  driver.Step(1, 0.5f);  // the fraction is capped at the whole gap
  EXPECT_NEAR(cam.position().x, 12.f, 1e-3f);
}

TEST(MainCameraTest, LetsGoOfThePointWithItsTurnWhicheverPartOfTheGlideEndsFirst) {
  // The glide's move and turn end in the same frame, stepped in whatever order the tween
  // pool hands out its slots; the camera must leave the point with the point's turn, not
  // with the turn's last step landing after it has let go.
  for (const bool slotsReused : {false, true}) {
    SCOPED_TRACE(slotsReused);
    engine::HeadlessDriver driver;
    if (slotsReused) {
      // Two tweens that end one after the other leave their slots free in reverse order.
      engine::Transform& other = engine::GameObject::Create("Other")->transform();
      engine::Tweens::Move(other, engine::Vector3::one, 0.1f);
      engine::Tweens::Scale(other, 2.f, 0.2f);
      driver.RunSeconds(0.3f);
    }
    auto* camera = engine::GameObject::Create("Main Camera")->AddComponent<MainCamera>();
    engine::GameObject* point = engine::GameObject::Create("CameraPoint");
    point->transform().SetPosition({0.f, 7.f, -8.f});
    point->transform().SetEulerAngles({30.f, 0.f, 0.f});
    camera->SetFollowObject(&point->transform(), 0.1f);
    driver.RunSeconds(0.2f);
    ASSERT_TRUE(camera->isFollow);
    EXPECT_NEAR(camera->transform().eulerAngles().x, 30.f, 1e-3f);
  }
}

TEST(MainCameraTest, ANewPointStopsTheGlideTowardTheOldOne) {
  engine::HeadlessDriver driver;
  auto* camera = engine::GameObject::Create("Main Camera")->AddComponent<MainCamera>();
  engine::GameObject* first = engine::GameObject::Create("RunnerPoint");
  engine::GameObject* second = engine::GameObject::Create("FinalPoint");
  second->transform().SetPosition({0.f, 4.f, 50.f});

  camera->SetFollowObject(&first->transform(), 0.5f);
  driver.RunSeconds(0.3f);
  camera->SetFollowObject(&second->transform(), 1.f);
  // The first glide would have ended here and detached the camera on its way.
  driver.RunSeconds(0.4f);
  EXPECT_FALSE(camera->isFollow);
  EXPECT_EQ(camera->transform().parent(), &second->transform());
  driver.RunSeconds(0.7f);
  ASSERT_TRUE(camera->isFollow);
  EXPECT_EQ(camera->followObject.get(), &second->transform());
  EXPECT_NEAR(camera->transform().position().z, 50.f, 1e-3f);
}

}  // namespace

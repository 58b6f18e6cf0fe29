// Camera projections: screen, viewport and world agree with each other and with the
// matrices handed to the front-end.
#include <gtest/gtest.h>

#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Screen.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Camera.h"

namespace engine {
namespace {

// Sends points through a camera in both directions and requires screen, ray and matrix results to
// agree within small tolerances. Cameras come from MakeCamera and live in the HeadlessDriver that
// each test creates first, with the default screen of 1080 by 1920 behind the pixel values. The
// last two tests leave projection aside and follow which camera Camera::main picks as tags,
// activity and lifetime change.
void ExpectNear(Vector3 a, Vector3 b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The tag is set before the camera is added. By default it makes the camera a candidate for
// Camera::main ahead of untagged ones.
Camera* MakeCamera(Vector3 pos, Vector3 euler, const char* tag = "MainCamera") {
  GameObject* go = GameObject::Create("Camera");
  go->tag = tag;
  go->transform().SetPosition(pos);
  go->transform().SetEulerAngles(euler);
  return go->AddComponent<Camera>();
}

TEST(CameraTest, KnownProjections) {
  HeadlessDriver driver;
  Camera* cam = MakeCamera({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f});
  EXPECT_FLOAT_EQ(cam->fieldOfView, 60.f);
  EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.3f);
  EXPECT_FLOAT_EQ(cam->farClipPlane, 1000.f);
  EXPECT_NEAR(cam->aspect(), 1080.f / 1920.f, 1e-6f);

  // Half of the 60 degree vertical view has a tangent of about 0.577, so at depth 10 the top edge
  // is at y = 5.77. The right edge is that times the aspect of 0.5625, about 3.25.
  const float t = std::tan(30.f * Mathf::Deg2Rad);
  ExpectNear(cam->WorldToScreenPoint({0.f, 0.f, 10.f}), {540.f, 960.f, 10.f}, 1e-3f);
  // The top edge of the vertical field of view, the right edge of the horizontal one.
  ExpectNear(cam->WorldToScreenPoint({0.f, 10.f * t, 10.f}), {540.f, 1920.f, 10.f}, 1e-2f);
  ExpectNear(cam->WorldToViewportPoint({10.f * t * cam->aspect(), 0.f, 10.f}), {1.f, 0.5f, 10.f}, 1e-5f);
  // A point behind the camera reports a negative depth.
  EXPECT_LT(cam->WorldToScreenPoint({0.f, 0.f, -5.f}).z, 0.f);

  const Ray centre = cam->ScreenPointToRay({540.f, 960.f, 0.f});
  // The ray begins on the near plane at 0.3, not at the camera's own position.
  ExpectNear(centre.origin, {0.f, 0.f, 0.3f}, 1e-5f);
  ExpectNear(centre.direction, {0.f, 0.f, 1.f}, 1e-6f);
}

TEST(CameraTest, ScreenAndWorldRoundTrip) {
  struct Pose {
    Vector3 position, euler;
    float fov;
    bool ortho;
  };
  const Pose poses[] = {
      {{0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, 60.f, false},
      {{0.f, 12.f, -10.f}, {45.f, 0.f, 0.f}, 60.f, false},     // looking down at the track
      {{3.f, 5.f, 20.f}, {20.f, 135.f, 10.f}, 40.f, false},
      {{-2.f, 8.f, 0.f}, {90.f, 0.f, 0.f}, 75.f, false},       // straight down
      {{0.f, 10.f, -5.f}, {30.f, 0.f, 0.f}, 60.f, true},
  };
  const Vector3 screenPoints[] = {
      {540.f, 960.f, 5.f}, {0.f, 0.f, 1.f}, {1080.f, 1920.f, 50.f}, {200.f, 1500.f, 12.5f}, {900.f, 100.f, 300.f}};
  HeadlessDriver driver;
  for (const Pose& pose : poses) {
    Camera* cam = MakeCamera(pose.position, pose.euler);
    // Changed after the camera exists, so the projections must use the current field values.
    cam->fieldOfView = pose.fov;
    cam->orthographic = pose.ortho;
    for (const Vector3& s : screenPoints) {
      SCOPED_TRACE(testing::Message() << "euler " << pose.euler.x << "," << pose.euler.y << " screen "
                                      << s.x << "," << s.y << " depth " << s.z);
      const Vector3 world = cam->ScreenToWorldPoint(s);
      // The tolerance is in pixels for x and y and in world units for the depth.
      ExpectNear(cam->WorldToScreenPoint(world), s, 2e-2f);
      // The pointer ray passes through that world point.
      const Ray ray = cam->ScreenPointToRay(s);
      const Vector3 toPoint = world - ray.origin;
      ExpectNear(toPoint.normalized(), ray.direction, 1e-4f);
      // Only the central ray starts exactly at the near distance. Towards the corners the near
      // plane is further away, hence a lower bound.
      EXPECT_GE((ray.origin - cam->transform().position()).magnitude(), cam->nearClipPlane - 1e-4f);

      // The matrices give the same viewport point (OpenGL clip space).
      const Matrix4x4 pv = cam->projectionMatrix() * cam->worldToCameraMatrix();
      float clip[4];
      for (int r = 0; r < 4; ++r) {
        // This multiplies each row by the world point with w = 1.
        clip[r] = pv.Get(r, 0) * world.x + pv.Get(r, 1) * world.y + pv.Get(r, 2) * world.z + pv.Get(r, 3);
      }
      const Vector3 vp = cam->ScreenToViewportPoint(s);
      // Dividing by w gives -1 to 1 across the view, which is then mapped to the viewport's 0 to
      // 1.
      EXPECT_NEAR((clip[0] / clip[3]) * 0.5f + 0.5f, vp.x, 1e-3f);
      EXPECT_NEAR((clip[1] / clip[3]) * 0.5f + 0.5f, vp.y, 1e-3f);
      // A positive w means that the point is in front of the camera, so the divisions above did
      // not flip its sign.
      EXPECT_GT(clip[3], 0.f);
    }
    // The driver serves all poses, so each camera is removed before the next one is made.
    DestroyImmediate(&cam->gameObject());
  }
}

TEST(CameraTest, MainPrefersTheTaggedEnabledCamera) {
  HeadlessDriver driver;
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* untagged = MakeCamera({}, {}, "Untagged");
  // Without a tagged camera an enabled untagged one serves as the fallback.
  EXPECT_EQ(Camera::main(), untagged);
  Camera* tagged = MakeCamera({}, {});
  EXPECT_EQ(Camera::main(), tagged);
  tagged->SetEnabled(false);
  EXPECT_EQ(Camera::main(), untagged);
  // Enabled again so that the next check depends on the inactive object alone.
  tagged->SetEnabled(true);
  tagged->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), untagged);
}

TEST(CameraTest, MainFollowsTagChangesActivationAndDestruction) {
  HeadlessDriver driver;
  Camera* first = MakeCamera({}, {}, "Untagged");
  Camera* second = MakeCamera({}, {}, "Untagged");
  EXPECT_EQ(Camera::main(), first);
  // The tag is a plain field and nothing announces the change, so main must notice it when next
  // asked.
  second->gameObject().tag = "MainCamera";
  EXPECT_EQ(Camera::main(), second);
  DestroyImmediate(&second->gameObject());
  EXPECT_EQ(Camera::main(), first);
  Destroy(&first->gameObject());
  // Destroy is carried out by the frame, unlike DestroyImmediate above, which must show its effect
  // at once.
  driver.Step();
  EXPECT_EQ(Camera::main(), nullptr);

  GameObject* late = GameObject::Create("Late");
  late->SetActive(false);
  // A camera added to an inactive object does not count until that object is activated.
  Camera* lateCamera = late->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), nullptr);
  late->SetActive(true);
  EXPECT_EQ(Camera::main(), lateCamera);
  GameObject* templ = GameObject::CreateTemplate("CameraTemplate");
  templ->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), lateCamera) << "a template's camera never counts";
}

}  // namespace
}  // namespace engine

// Ray casts and overlap queries: layer masks, distances, triggers, order, and buffers
// smaller than the number of hits.
#include <array>

#include "Engine/Physics/BulletMemory.h"
#include "Engine/Physics/LayerMask.h"
#include "Engine/Render/Camera.h"
#include "tests/Engine/Physics/PhysicsTestSupport.h"

namespace engine::test {
namespace {

// Builds small scenes through the PhysicsTest helpers and compares what Physics reports with
// distances worked out from box sizes. Three tests share the lane from BuildLane, and the others
// place their own objects. Lane scenes that only cast rays along z are queried straight after
// being built, while tests that move, parent or scale objects call Steps first so that the world
// takes over the Transforms. Names identify the objects that were hit, and exact pointers are
// compared where the owning collider or body matters.
class QueryTest : public PhysicsTest {
 protected:
  // Boxes along +z at z = 5 ("Cube"), 10 ("Ground"), 15 ("Ignore Raycast"), 20 (trigger,
  // "Default").
  void BuildLane() {
    // The last vector is the full size, so a ray from the origin meets each box half a unit before
    // its centre: 4.5, 9.5, 14.5 and 19.5. The distances expected by the tests come from these
    // faces.
    StaticBox("Near", {0, 0, 5}, {1, 1, 1}, LayerMask::NameToLayer("Cube"));
    StaticBox("Mid", {0, 0, 10}, {1, 1, 1}, LayerMask::NameToLayer("Ground"));
    StaticBox("Hidden", {0, 0, 15}, {1, 1, 1}, LayerMask::NameToLayer("Ignore Raycast"));
    // The box becomes a trigger after it has been created, so the queries must honour a flag
    // changed on an existing collider.
    StaticBox("Zone", {0, 0, 20}, {1, 1, 1})->GetComponent<BoxCollider>()->SetIsTrigger(true);
  }
};

TEST(LayerMaskTest, NamesAndMasks) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_EQ(LayerMask::NameToLayer("nope"), -1);
  const int cube = LayerMask::NameToLayer("Cube"), ground = LayerMask::NameToLayer("Ground");
  // Asserted rather than expected, because a layer of -1 would make the shifts in the mask check
  // below undefined.
  ASSERT_GE(cube, 6);
  ASSERT_GE(ground, 6);
  EXPECT_EQ(LayerMask::LayerToName(cube), "Cube");
  // Index 40 lies outside the 32 bits of an int mask, so looking it up has to be harmless.
  EXPECT_EQ(LayerMask::LayerToName(40), "");
  // An unknown name adds no bit: the result is exactly the two known layers, not a shift by -1.
  EXPECT_EQ(LayerMask::GetMask({"Cube", "Ground", "nope"}), (1 << cube) | (1 << ground));
  LayerMask::SetLayerName(30, "Scratch");
  EXPECT_EQ(LayerMask::NameToLayer("Scratch"), 30);
  // Naming an index again replaces its old name, which must then stop resolving. The name table is
  // shared state, so this also keeps the scratch name from outliving the test.
  LayerMask::SetLayerName(30, "");
  EXPECT_EQ(LayerMask::NameToLayer("Scratch"), -1);
}

TEST_F(QueryTest, RaycastHonoursMaskDistanceAndTriggers) {
  BuildLane();
  struct Case {
    const char* what;
    float maxDistance;
    int mask;
    QueryTriggerInteraction triggers;
    const char* expected;  // nullptr: no hit
    float distance;
  };
  // The limits bracket the near faces: 4 falls short of 4.5 while 4.6 reaches it, and 9 falls
  // short of 9.5. Taking "Cube" and "Ground" out of the default mask leaves the trigger as the
  // first candidate, because "Hidden" is on layer 2, which the default mask leaves out. UseGlobal
  // then reports the trigger and Ignore does not. With a mask of 0 even Collide finds nothing.
  const Case cases[] = {
      {"nearest by default", Physics::Infinity, Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, "Near", 4.5f},
      {"too short", 4.f, Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, nullptr, 0},
      {"just long enough", 4.6f, Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, "Near", 4.5f},
      {"ground only", Physics::Infinity, LayerMask::GetMask({"Ground"}), QueryTriggerInteraction::UseGlobal, "Mid", 9.5f},
      {"ground only, short", 9.f, LayerMask::GetMask({"Ground"}), QueryTriggerInteraction::UseGlobal, nullptr, 0},
      {"ignore-raycast layer needs asking", Physics::Infinity, 1 << 2, QueryTriggerInteraction::UseGlobal, "Hidden", 14.5f},
      {"default mask skips it", Physics::Infinity, Physics::DefaultRaycastLayers & ~LayerMask::GetMask({"Cube", "Ground"}), QueryTriggerInteraction::UseGlobal, "Zone", 19.5f},
      {"triggers ignored", Physics::Infinity, Physics::DefaultRaycastLayers & ~LayerMask::GetMask({"Cube", "Ground"}), QueryTriggerInteraction::Ignore, nullptr, 0},
      {"nothing in mask", Physics::Infinity, 0, QueryTriggerInteraction::Collide, nullptr, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RaycastHit hit;
    const bool any = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, k.maxDistance, k.mask, k.triggers);
    // The row ends the test on a mismatch, since the fields of hit are read below only on the
    // strength of this result.
    ASSERT_EQ(any, k.expected != nullptr);
    // The overload without a hit record must give the same answer for the same filter.
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1}, k.maxDistance, k.mask, k.triggers), any);
    if (!any) continue;
    EXPECT_EQ(hit.collider->gameObject().name, k.expected);
    EXPECT_NEAR(hit.distance, k.distance, 1e-3f);
    // The ray starts at the origin with a unit direction along z, so the hit point's z equals the
    // distance. The normal faces back towards the ray, hence -1.
    EXPECT_NEAR(hit.point.z, k.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
    EXPECT_EQ(hit.transform, &hit.collider->transform());
    // StaticBox makes colliders without a Rigidbody, so there is no body to report.
    EXPECT_EQ(hit.rigidbody, nullptr);
  }
}

TEST_F(QueryTest, RaycastAllIsSortedByDistance) {
  BuildLane();
  // Created far-to-near so that creation order cannot pass for distance order.
  StaticBox("Nearest", {0, 0, 2}, {1, 1, 1});
  // All layers and Collide are both needed here: the default mask would drop "Hidden", and
  // ignoring triggers would drop "Zone".
  const auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, Physics::Infinity, Physics::AllLayers,
                                        QueryTriggerInteraction::Collide);
  std::vector<std::string> names;
  for (const auto& h : hits) names.push_back(h.collider->gameObject().name);
  EXPECT_EQ(names, (std::vector<std::string>{"Nearest", "Near", "Mid", "Hidden", "Zone"}));
  for (size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
  // The limit of 12 keeps the faces at 1.5, 4.5 and 9.5 and cuts off those at 14.5 and 19.5.
  EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 12.f).size(), 3u);
}

TEST_F(QueryTest, RaycastSeesMovedStaticCollidersAndBodies) {
  GameObject* wall = StaticBox("Wall", {0, 0, 5}, {1, 1, 1});
  GameObject* ball = DynamicSphere("Ball", {0, 0, 50});
  ball->GetComponent<Rigidbody>()->SetUseGravity(false);
  // The wall spends one step at its old place, so the cast after the move fails if the world keeps
  // a stale position.
  Steps(1);
  wall->transform().SetPosition({0, 0, 30});
  Steps(1);
  RaycastHit hit;
  // The wall's near face is now at 30 - 0.5 = 29.5, and the ball at 50 is hidden behind it.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Wall");
  EXPECT_NEAR(hit.distance, 29.5f, 1e-3f);
  // Starting at z = 40 puts the wall behind the ray. With gravity off the ball is still at 50, so
  // its surface is 50 - 0.5 - 40 = 9.5 away.
  ASSERT_TRUE(Physics::Raycast({0, 0, 40}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.rigidbody, ball->GetComponent<Rigidbody>());
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

TEST_F(QueryTest, ScreenPointRaysOfTheCameraPickColliders) {
  BuildLane();
  GameObject* camGo = Make("Camera", {0, 30, 10});
  camGo->transform().SetEulerAngles({90, 0, 0});  // straight down on the lane
  const Camera* cam = camGo->AddComponent<Camera>();
  Steps(1);
  struct Case {
    const char* name;
    Vector3 target;
    float maxDistance;
    int mask;
    const char* expected;
  };
  // The box tops lie 29.5 below the camera, so a limit of 20 cannot reach them. The target at x =
  // 3 misses even with all layers, because the lane reaches only 0.5 to each side.
  const Case cases[] = {
      {"near box", {0, 0, 5}, Physics::Infinity, Physics::DefaultRaycastLayers, "Near"},
      {"mid box", {0, 0, 10}, Physics::Infinity, Physics::DefaultRaycastLayers, "Mid"},
      {"masked out", {0, 0, 10}, Physics::Infinity, LayerMask::GetMask({"Cube"}), nullptr},
      {"too short", {0, 0, 10}, 20.f, Physics::DefaultRaycastLayers, nullptr},
      {"empty ground", {3, 0, 10}, Physics::Infinity, Physics::AllLayers, nullptr},
  };
  for (const Case& k : cases) {
    // Projecting the target and turning the pixel back into a ray must give a line through the
    // target, so both conversions are tested along with the cast.
    const Ray ray = cam->ScreenPointToRay(cam->WorldToScreenPoint(k.target));
    RaycastHit hit;
    const bool any = Physics::Raycast(ray, hit, k.maxDistance, k.mask);
    EXPECT_EQ(Physics::Raycast(ray, k.maxDistance, k.mask), any) << k.name;
    EXPECT_EQ(Physics::RaycastAll(ray, k.maxDistance, k.mask).empty(), !any) << k.name;
    if (!k.expected) {
      EXPECT_FALSE(any) << k.name;
      continue;
    }
    ASSERT_TRUE(any) << k.name;
    EXPECT_EQ(hit.collider->gameObject().name, k.expected) << k.name;
    // On the top face, where the line from the camera to the target crosses y = 0.5; the
    // ray starts on the near plane. Bullet's convex ray test is good to a few millimetres.
    const Vector3 eye{0, 30, 10};
    // The top face is met after 29.5 of the 30 units of descent. For the near box that gives z =
    // 10 - 5 * 29.5 / 30, about 5.08, and not the 5 of its centre.
    const Vector3 top = eye + (k.target - eye) * (29.5f / 30.f);
    EXPECT_NEAR(hit.point.x, top.x, 1e-2f) << k.name;
    EXPECT_NEAR(hit.point.y, top.y, 1e-2f) << k.name;
    EXPECT_NEAR(hit.point.z, top.z, 1e-2f) << k.name;
    // Distance counts from the ray's origin, not from the camera's position.
    EXPECT_NEAR(hit.distance, (top - ray.origin).magnitude(), 1e-2f) << k.name;
  }
}

TEST_F(QueryTest, OverlapsFillAtMostTheBufferWithoutAllocating) {
  // Ten spheres in a row on the "Cube" layer and one on "Ground".
  for (int i = 0; i < 10; ++i) {
    // Each box spans 0.25 to either side of its centre, which leaves a gap of 0.5 between
    // neighbours and makes the counts below exact.
    StaticBox("C" + std::to_string(i), {static_cast<float>(i), 0, 0}, {0.5f, 0.5f, 0.5f},
              LayerMask::NameToLayer("Cube"));
  }
  StaticBox("G", {0, 0, 1}, {0.5f, 0.5f, 0.5f}, LayerMask::NameToLayer("Ground"));
  Steps(1);
  const int cubes = LayerMask::GetMask({"Cube"});

  // The buffer has one slot more than the queries are given, so a write past the end of the span
  // lands on the sentinel and shows up.
  std::array<Collider*, 5> buffer{};
  // This pointer is only compared and must never be dereferenced.
  Collider* const sentinel = reinterpret_cast<Collider*>(0x1);
  struct Case {
    const char* what;
    std::function<int(std::span<Collider*>)> query;
    int expected;
  };
  // The large sphere covers all eleven boxes and the long capsule ten, yet both return 4, the size
  // of the span. The sphere of radius 1 touches C0 and C1, which starts at 0.75, but not C2, which
  // starts at 1.75.
  const std::vector<Case> cases = {
      {"sphere, all layers, many hits", [](auto s) { return Physics::OverlapSphereNonAlloc({4.5f, 0, 0}, 20.f, s); }, 4},
      {"sphere, few hits", [&](auto s) { return Physics::OverlapSphereNonAlloc({0, 0, 0}, 1.f, s, cubes); }, 2},
      {"sphere, ground only", [](auto s) { return Physics::OverlapSphereNonAlloc({0, 0, 0}, 1.f, s, LayerMask::GetMask({"Ground"})); }, 1},
      {"sphere, empty space", [](auto s) { return Physics::OverlapSphereNonAlloc({0, 10, 0}, 1.f, s); }, 0},
      {"capsule along the row", [&](auto s) { return Physics::OverlapCapsuleNonAlloc({0, 0, 0}, {9, 0, 0}, 0.1f, s, cubes); }, 4},
      {"capsule across one", [&](auto s) { return Physics::OverlapCapsuleNonAlloc({3, -2, 0}, {3, 2, 0}, 0.1f, s, cubes); }, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Clearing before each case keeps a result of the previous one from passing as a new hit.
    buffer.fill(nullptr);
    buffer[4] = sentinel;
    const int n = k.query(std::span<Collider*>(buffer.data(), 4));
    EXPECT_EQ(n, k.expected);
    EXPECT_EQ(buffer[4], sentinel);
    for (int i = 0; i < n; ++i) {
      ASSERT_NE(buffer[i], nullptr);
      // No collider may be reported twice, or duplicates could make up the expected count.
      for (int j = 0; j < i; ++j) EXPECT_NE(buffer[i], buffer[j]);
    }
  }

  // Warm, the queries allocate nothing inside Bullet.
  if (!BulletMemory::Install()) GTEST_SKIP() << "sanitizer builds leave Bullet on malloc, uncounted";
  // The count is taken after every query has run once, so storage that grows on first use is not
  // held against the second round.
  const std::size_t before = BulletMemory::allocations();
  for (const Case& k : cases) k.query(std::span<Collider*>(buffer.data(), 4));
  EXPECT_EQ(BulletMemory::allocations(), before);
}

TEST_F(QueryTest, OverlapFindsCollidersOfABodyAndOfItsChildren) {
  GameObject* body = DynamicBox("Body", {0, 0, 0});
  body->GetComponent<Rigidbody>()->SetUseGravity(false);
  GameObject* arm = GameObject::Create("Arm", &body->transform());
  arm->transform().SetLocalPosition({3, 0, 0});
  // The arm has a collider but no Rigidbody of its own, so it becomes part of its parent's body.
  arm->AddComponent<SphereCollider>(0.5f);
  Steps(1);
  std::array<Collider*, 4> buffer{};
  // The body's box ends at x = 0.5 and the arm's sphere begins at 2.5, so each small probe can
  // touch only one of them. The hit must name the exact collider, not just the body both belong
  // to.
  ASSERT_EQ(Physics::OverlapSphereNonAlloc({3, 0, 0}, 0.2f, buffer), 1);
  EXPECT_EQ(buffer[0], arm->GetComponent<SphereCollider>());
  EXPECT_EQ(buffer[0]->attachedRigidbody(), body->GetComponent<Rigidbody>());
  ASSERT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 0.2f, buffer), 1);
  EXPECT_EQ(buffer[0], body->GetComponent<BoxCollider>());
}

TEST_F(QueryTest, BoundsFollowScaleAndRotation) {
  GameObject* go = StaticBox("B", {1, 2, 3}, {2, 1, 1});
  go->transform().SetLocalScale({1, 2, 1});
  // Read without a step in between, so the bounds must come from the current Transform. Size 2, 1,
  // 1 with y doubled gives half sizes 1, 1 and 0.5.
  Bounds b = go->GetComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(b.extents.x, 1.f, 1e-5f);
  EXPECT_NEAR(b.extents.y, 1.f, 1e-5f);
  EXPECT_NEAR(b.center.y, 2.f, 1e-5f);
  // A quarter turn about y swaps the x and z half sizes, 1 and 0.5.
  go->transform().SetRotation(Quaternion::Euler(0, 90, 0));
  b = go->GetComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(b.extents.x, 0.5f, 1e-5f);
  EXPECT_NEAR(b.extents.z, 1.f, 1e-5f);
  // The scaled box is what the world sees too.
  Steps(1);
  EXPECT_TRUE(Physics::Raycast({1, 10, 3}, {0, -1, 0}));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 10, 3}, {0, -1, 0}, hit));
  // The scaled box reaches up to 2 + 1 = 3, whereas an unscaled one would stop the ray at 2.5.
  EXPECT_NEAR(hit.point.y, 3.f, 1e-3f);
}

}  // namespace
}  // namespace engine::test

/*
 * Checks the rotation and matrix maths first, then the transform hierarchy built on it. The
 * hierarchy tests create objects in the fixture's engine, link them and compare local with world
 * poses, so they depend on the axis and rotation order conventions fixed by the maths tests.
 * Changes to a parent must reach poses and active states below it.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "Engine/Core/Engine.h"

namespace engine::test {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, EulerRoundTripsAndMatchesTheAxisConventions) {
  const Vector3 angles[] = {{0, 0, 0},    {30, 0, 0},  {0, 45, 0},     {0, 0, 60},
                            {10, 20, 30}, {80, 190, 5}, {350, 270, 120}, {45, 300, 200}};
  for (Vector3 e : angles) {
    Vector3 back = Quaternion::Euler(e).eulerAngles();
    // Rotations are compared, not angles, since different angles can describe one rotation: -10
    // and 350 are the same turn. The range check below then demands the form from 0 up to but not
    // including 360.
    EXPECT_TRUE(Quaternion::Euler(back) == Quaternion::Euler(e))
        << e.x << "," << e.y << "," << e.z << " -> " << back.x << "," << back.y << "," << back.z;
    for (float a : {back.x, back.y, back.z}) {
      EXPECT_GE(a, 0.f);
      EXPECT_LT(a, 360.f);
    }
  }
  // Left-handed, y up: yaw 90 turns forward to right, pitch 90 turns forward down.
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward, Vector3::right);
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward, Vector3::down);
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right, Vector3::up);
  // Z first, then X, then Y.
  Quaternion zxy = Quaternion::AngleAxis(30, Vector3::up) * Quaternion::AngleAxis(20, Vector3::right) *
                   Quaternion::AngleAxis(10, Vector3::forward);
  // In a quaternion product the rightmost factor acts first, while Euler takes its arguments as x,
  // y, z.
  EXPECT_TRUE(Quaternion::Euler(20, 30, 10) == zxy);
  // At pitch 90 yaw and roll turn about the same axis, so just their combination is defined; the
  // result expected here has both at zero.
  ExpectNear(Quaternion::Euler(90, 0, 0).eulerAngles(), {90, 0, 0});
}

TEST(MathTest, MatrixInverseAndLookRotation) {
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
  Vector3 p{5, -6, 7};
  ExpectNear(m.inverse().MultiplyPoint(m.MultiplyPoint(p)), p);
  Quaternion look = Quaternion::LookRotation({1, 0, 1});
  ExpectNear(look * Vector3::forward, Vector3{1, 0, 1}.normalized());
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0, 90, 0)), 90.f, 1e-3f);
  // A plain remainder would keep the sign and give -1; Repeat wraps upwards, -1 + 3 = 2.
  EXPECT_NEAR(Mathf::Repeat(-1.f, 3.f), 2.f, 1e-6f);
  // The value climbs to 3 and comes back, so 4 is one past the top: 6 - 4 = 2.
  EXPECT_NEAR(Mathf::PingPong(4.f, 3.f), 2.f, 1e-6f);
  // Both ends are equal, so the usual division would be by zero; the result must be 0.
  EXPECT_EQ(Mathf::InverseLerp(2.f, 2.f, 5.f), 0.f);
}

class TransformTest : public CoreTest {};

TEST_F(TransformTest, WorldPoseComposesThroughParents) {
  auto* parent = GameObject::Create("parent");
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetRotation(Quaternion::Euler(0, 90, 0));
  parent->transform().SetLocalScale({2, 2, 2});
  auto* child = GameObject::Create("child", &parent->transform());
  child->transform().SetLocalPosition({0, 0, 1});
  // Scale, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), yaw 90 turns it to (2,
  // 0, 0), and the parent's position makes it (12, 0, 0).
  ExpectNear(child->transform().position(), {12, 0, 0});
  ExpectNear(child->transform().forward(), Vector3::right);
  ExpectNear(child->transform().lossyScale(), {2, 2, 2});
  ExpectNear(parent->transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
  parent->transform().SetPosition({0, 0, 0});  // the cached child pose follows
  ExpectNear(child->transform().position(), {2, 0, 0});
}

TEST_F(TransformTest, SetParentKeepsOrReplacesTheWorldPose) {
  struct Case {
    bool worldPositionStays;
    Vector3 expectedWorld;
    Vector3 expectedLocal;
  };
  // With the parent at x = 5, keeping the world pose gives local x 1 - 5 = -4; keeping the local
  // pose gives world x 5 + 1 = 6.
  const Case cases[] = {{true, {1, 2, 3}, {-4, 2, 3}}, {false, {6, 2, 3}, {1, 2, 3}}};
  for (const Case& c : cases) {
    auto* parent = GameObject::Create("p");
    parent->transform().SetPosition({5, 0, 0});
    auto* obj = GameObject::Create("o");
    obj->transform().SetPosition({1, 2, 3});
    obj->transform().SetParent(&parent->transform(), c.worldPositionStays);
    ExpectNear(obj->transform().position(), c.expectedWorld);
    ExpectNear(obj->transform().localPosition(), c.expectedLocal);
    EXPECT_EQ(parent->transform().childCount(), 1);
    EXPECT_EQ(obj->transform().parent(), &parent->transform());
  }
}

TEST_F(TransformTest, FindByPathChildrenAndSiblingOrder) {
  auto* ui = GameObject::Create("UI");
  auto* money = GameObject::Create("AllMoneyUI", &ui->transform());
  auto* text = GameObject::Create("AllMoneyText", &money->transform());
  auto* other = GameObject::Create("Other", &ui->transform());
  // Each path segment is matched among the direct children of the object found so far, so a
  // grandchild needs its full path.
  EXPECT_EQ(ui->transform().Find("AllMoneyUI/AllMoneyText"), &text->transform());
  EXPECT_EQ(ui->transform().Find("AllMoneyUI"), &money->transform());
  EXPECT_EQ(ui->transform().Find("AllMoneyText"), nullptr);  // not a direct child
  EXPECT_EQ(ui->transform().Find("AllMoneyUI/Missing"), nullptr);
  EXPECT_EQ(ui->transform().GetChild(1), &other->transform());
  EXPECT_EQ(ui->transform().GetChild(2), nullptr);
  // Moving a child to the front shifts the ones before it back by one, so money goes from index 0
  // to 1.
  other->transform().SetSiblingIndex(0);
  EXPECT_EQ(ui->transform().GetChild(0), &other->transform());
  EXPECT_EQ(money->transform().GetSiblingIndex(), 1);
}

TEST_F(TransformTest, ReparentingUnderAnInactiveObjectDisablesAndRefusesCycles) {
  auto* hidden = GameObject::Create("hidden");
  hidden->SetActive(false);
  auto* obj = GameObject::Create("obj");
  AddRecorder(obj, "o");
  // Drops the entries from setting up the recorder, so that the journal holds just what the
  // reparenting causes.
  journal->clear();
  obj->transform().SetParent(&hidden->transform());
  EXPECT_FALSE(obj->activeInHierarchy());
  EXPECT_EQ(*journal, (Journal{"o.OnDisable"}));
  // The refused call must leave the hierarchy as it was: hidden stays a root, and the refusal is
  // logged.
  hidden->transform().SetParent(&obj->transform());  // would be a cycle
  EXPECT_EQ(hidden->transform().parent(), nullptr);
  EXPECT_TRUE(driver.log().Contains("descendant"));
}

}  // namespace
}  // namespace engine::test

// Bodies: forces and explosions, frozen axes, kinematic following, filters, a fixed step
// changed during a run, and bit-identical repeated runs.
#include <cstring>

#include "Engine/Physics/LayerMask.h"
#include "tests/Engine/Physics/PhysicsTestSupport.h"

namespace engine::test {
namespace {

// Pushes, constrains and filters bodies, runs a number of fixed steps and compares the motion with
// values worked out by hand. The fixture's tests get their world from PhysicsTest and use
// FloatingBody where gravity would blur the result. RunScene stands apart from the fixture: it
// creates its own driver for each run and returns the poses as plain floats, so that two runs can
// be compared after both worlds are gone. Layer filters and the fixed step are settings shared
// beyond one object, so the order in which they are set and restored matters.
class RigidbodyTest : public PhysicsTest {
 protected:
  Rigidbody* FloatingBody(const std::string& name, Vector3 at) {
    Rigidbody* rb = DynamicBox(name, at)->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    return rb;
  }
};

TEST_F(RigidbodyTest, ForceModesChangeVelocityByTheirRule) {
  struct Case {
    ForceMode mode;
    float mass;
    float expectedVx;  // after one step of 0.02 s with a push of 10
  };
  // A mass of 2 tells the modes apart: Force gives 10 / 2 * 0.02 = 0.1, Acceleration 0.2, Impulse
  // 5 and VelocityChange 10.
  const Case cases[] = {
      {ForceMode::Force, 2.f, 10.f / 2.f * 0.02f},
      {ForceMode::Acceleration, 2.f, 10.f * 0.02f},
      {ForceMode::Impulse, 2.f, 10.f / 2.f},
      {ForceMode::VelocityChange, 2.f, 10.f},
  };
  int i = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.mode));
    // Bodies of earlier cases stay in the world, so each new one starts 5 units further along.
    Rigidbody* rb = FloatingBody("B" + std::to_string(i), {static_cast<float>(i) * 5.f, 0, 0});
    ++i;
    rb->SetMass(k.mass);
    rb->SetAngularDrag(0.f);
    rb->AddForce({10, 0, 0}, k.mode);
    // Force and Acceleration act over the length of a step, so the velocity is read only after one
    // has run.
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, k.expectedVx, 1e-4f);
  }
}

TEST_F(RigidbodyTest, ExplosionPushesNearBodiesHarderAndNothingBeyondRadius) {
  Rigidbody* near = FloatingBody("Near", {1.5f, 0, 0});
  Rigidbody* mid = FloatingBody("Mid", {3.5f, 0, 0});
  Rigidbody* far = FloatingBody("Far", {-6.5f, 0, 0});
  Steps(1);
  // Strength falls off linearly with the distance to the surface: 10 * (1 - 1 / 5) = 8 and 10 * (1
  // - 3 / 5) = 4. An impulse changes the velocity at once, so no step is needed before reading it.
  for (Rigidbody* rb : {near, mid, far}) rb->AddExplosionForce(10.f, {0, 0, 0}, 5.f, 0.f, ForceMode::Impulse);
  // Distances to the closest face: 1, 3 and 6 -> strengths 8, 4 and nothing.
  EXPECT_NEAR(near->velocity().x, 8.f, 1e-4f);
  EXPECT_NEAR(mid->velocity().x, 4.f, 1e-4f);
  // Compared exactly, because beyond the radius there must be no push at all, not just a small
  // one.
  EXPECT_EQ(far->velocity().x, 0.f);
  EXPECT_NEAR(near->velocity().y, 0.f, 1e-5f);

  // An upward modifier lowers the centre, so the push tilts up.
  Rigidbody* lifted = FloatingBody("Lifted", {0, 0, 2.5f});
  lifted->AddExplosionForce(10.f, {0, 0, 0}, 5.f, 2.f, ForceMode::Impulse);
  EXPECT_GT(lifted->velocity().y, 0.f);
  // The closest face is 2 away from the given centre, so the strength is 10 * (1 - 2 / 5) = 6. The
  // total stays 6, which shows that the lowered centre changes only the direction.
  EXPECT_NEAR(lifted->velocity().magnitude(), 6.f, 1e-3f);
}

TEST_F(RigidbodyTest, FrozenAxesDoNotMove) {
  using C = RigidbodyConstraints;
  struct Case {
    const char* what;
    C constraints;
    Vector3 linearFree;   // 1 for axes that may move
    Vector3 angularFree;  // 1 for axes that may turn
  };
  const Case cases[] = {
      {"none", C::None, {1, 1, 1}, {1, 1, 1}},
      {"position x", C::FreezePositionX, {0, 1, 1}, {1, 1, 1}},
      {"position y z", C::FreezePositionY | C::FreezePositionZ, {1, 0, 0}, {1, 1, 1}},
      {"rotation x z", C::FreezeRotationX | C::FreezeRotationZ, {1, 1, 1}, {0, 1, 0}},
      {"all position", C::FreezePosition, {0, 0, 0}, {1, 1, 1}},
      {"all rotation", C::FreezeRotation, {1, 1, 1}, {0, 0, 0}},
      {"everything", C::FreezeAll, {0, 0, 0}, {0, 0, 0}},
  };
  int i = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Vector3 start{static_cast<float>(i++) * 10.f, 5, 0};
    GameObject* go = DynamicBox(std::string("B") + k.what, start);
    Rigidbody* rb = go->GetComponent<Rigidbody>();
    rb->SetConstraints(k.constraints);
    // Every axis is pushed and turned, so an axis that stays still does so because of its
    // constraint. Gravity is left on, so a frozen y has to withstand that as well.
    rb->AddForce({3, 4, 5}, ForceMode::VelocityChange);
    rb->AddTorque({2, 3, 4}, ForceMode::VelocityChange);
    Steps(20);
    const Vector3 moved = go->transform().position() - start;
    const Vector3 euler = go->transform().eulerAngles();
    for (int a = 0; a < 3; ++a) {
      if (k.linearFree[a] == 0.f) {
        // Exact on purpose: a frozen axis may not pick up even rounding drift over the 20 steps.
        EXPECT_EQ(moved[a], 0.f) << "axis " << a;
      } else {
        EXPECT_GT(std::fabs(moved[a]), 0.1f) << "axis " << a;
      }
      // Angular velocity is checked instead of the angles, since turning about one free axis can
      // change several Euler angles.
      if (k.angularFree[a] == 0.f) EXPECT_EQ(rb->angularVelocity()[a], 0.f) << "axis " << a;
      else EXPECT_GT(std::fabs(rb->angularVelocity()[a]), 0.5f) << "axis " << a;
    }
    // Only with all three axes frozen is the final orientation known in advance.
    if (k.angularFree == Vector3::zero) {
      EXPECT_TRUE(go->transform().rotation() == Quaternion::identity) << euler.x;
    }
  }
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  GameObject* pusher = DynamicBox("Pusher", {-3, 0, 0});
  Rigidbody* kin = pusher->GetComponent<Rigidbody>();
  kin->SetIsKinematic(true);
  Rigidbody* ball = DynamicSphere("Ball", {0, 0, 0})->GetComponent<Rigidbody>();
  ball->SetUseGravity(false);
  for (int i = 0; i < 40; ++i) {
    // Each target is worked out from the start, so errors do not add up. Moving 0.1 per step of
    // 0.02 s makes a speed of 5, and 40 steps lead from -3 to 1.
    kin->MovePosition({-3.f + 0.1f * static_cast<float>(i + 1), 0, 0});
    Steps(1);
  }
  EXPECT_NEAR(pusher->transform().position().x, 1.f, 1e-5f);
  // The pusher's front face ends at 1.5, so a ball that was pushed rather than passed through has
  // its centre beyond that.
  EXPECT_GT(ball->transform().position().x, 1.4f);
  EXPECT_GT(ball->velocity().x, 1.f);
}

TEST_F(RigidbodyTest, IgnoredPairsAndLayersFallThrough) {
  const int cube = LayerMask::NameToLayer("Cube"), ground = LayerMask::NameToLayer("Ground");
  struct Case {
    const char* what;
    int filter;  // 0 none, 1 layers, 2 colliders
    bool fallsThrough;
  };
  for (const Case k : {Case{"collides", 0, false}, Case{"layers ignored", 1, true}, Case{"pair ignored", 2, true}}) {
    SCOPED_TRACE(k.what);
    GameObject* floor = StaticBox("Floor", {0, -0.5f, 0}, {10, 1, 10}, ground);
    // The box starts 0.05 above the floor, whose top is at y = 0.
    GameObject* box = DynamicBox("Box", {0, 0.55f, 0});
    box->layer = cube;
    // Both objects are in the world for a step before the filter is set, so it must also work on
    // existing bodies.
    Steps(1);
    if (k.filter == 1) Physics::IgnoreLayerCollision(cube, ground, true);
    if (k.filter == 2) Physics::IgnoreCollision(*box->GetComponent<BoxCollider>(), *floor->GetComponent<BoxCollider>());
    // Asked with the layers swapped, since ignoring a pair holds in both directions.
    EXPECT_EQ(Physics::GetIgnoreLayerCollision(ground, cube), k.filter == 1);
    // Falling freely for 60 steps, 1.2 s, covers about 7 units, far past the limit of -1. A box
    // held by the floor stays near 0.5.
    Steps(60);
    EXPECT_EQ(box->transform().position().y < -1.f, k.fallsThrough);
    // Without this reset the layer filter would still hold in the next case, and the ignored pair
    // would fall through for the wrong reason.
    Physics::IgnoreLayerCollision(cube, ground, false);
    // Removed at once, so the next case's floor does not share its place with this one.
    DestroyImmediate(floor);
    DestroyImmediate(box);
  }
}

TEST_F(RigidbodyTest, FixedStepChangedDuringARun) {
  Rigidbody* rb = DynamicSphere("Ball", {0, 100, 0})->GetComponent<Rigidbody>();
  Steps(10);
  EXPECT_EQ(world().stepCount(), 10);
  EXPECT_FLOAT_EQ(world().lastStepDt(), 0.02f);
  const float v1 = rb->velocity().y;

  Time::SetFixedDeltaTime(0.0075f);
  // 0.3 s of frames at 60 Hz: 40 steps of 7.5 ms.
  driver->RunSeconds(0.3f, 0.0075f);
  // The count carries on across the change: 10 steps before it and 40 after.
  EXPECT_EQ(world().stepCount(), 50);
  EXPECT_FLOAT_EQ(world().lastStepDt(), 0.0075f);
  // Still falling, and the velocity grew by g * 0.3 s.
  EXPECT_NEAR(rb->velocity().y - v1, -9.81f * 0.3f, 0.02f);
  // After 0.5 s of falling the ball has dropped about 1.2 units from 100.
  EXPECT_LT(rb->transform().position().y, 99.f);
}

// Holds seven floats per body, position then rotation, in order of creation.
struct Snapshot {
  std::vector<float> values;
};

Snapshot RunScene(int steps) {
  HeadlessDriver driver;
  Time::SetFixedDeltaTime(0.0125f);
  GameObject* ground = GameObject::Create("Ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>(Vector3{30, 1, 30});
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 40; ++i) {
    GameObject* go = GameObject::Create("C" + std::to_string(i));
    // Five columns, with a new layer every five bodies through integer division. Body 7 gets x = 2
    // * 1.1 - 2 = 0.2, y = 0.5 + 1.05 = 1.55 and z = 0.3.
    go->transform().SetPosition({static_cast<float>(i % 5) * 1.1f - 2.f, 0.5f + static_cast<float>(i / 5) * 1.05f,
                                 static_cast<float>(i % 3) * 0.3f});
    go->transform().SetRotation(Quaternion::Euler(0, static_cast<float>(i) * 7.f, 0));
    if (i % 2) {
      go->AddComponent<BoxCollider>();
    } else {
      go->AddComponent<SphereCollider>(0.5f);
    }
    bodies.push_back(go->AddComponent<Rigidbody>());
  }
  for (int s = 0; s < steps; ++s) {
    // The blast comes after 0.75 s, when the bodies have had time to touch, so the runs must also
    // agree on contacts followed by a sudden scatter.
    if (s == 60) {
      for (Rigidbody* rb : bodies) rb->AddExplosionForce(30.f, {0, 0, 0}, 8.f, 1.f, ForceMode::Impulse);
    }
    // A frame is as long as the fixed step, so frames and physics steps keep pace.
    driver.Step(1, 0.0125f);
  }
  Snapshot snap;
  for (Rigidbody* rb : bodies) {
    const Vector3 p = rb->transform().position();
    const Quaternion q = rb->transform().rotation();
    snap.values.insert(snap.values.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  return snap;
}

TEST(PhysicsDeterminismTest, RepeatedRunIsBitIdentical) {
  Log::SetEchoToStderr(false);
  const Snapshot a = RunScene(240);
  const Snapshot b = RunScene(240);
  // The echo setting is global and is restored before the assertion, which could leave the test
  // early.
  Log::SetEchoToStderr(true);
  ASSERT_EQ(a.values.size(), b.values.size());
  // Comparing bytes is stricter than comparing floats, which would take 0 and -0 as equal.
  EXPECT_EQ(std::memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof(float)), 0);
  // And the scene did something.
  float spread = 0;
  // A stride of 7 visits the x of each body. They start between -2 and 2.4, so a value above 3
  // means that the scene really moved.
  for (size_t i = 0; i < a.values.size(); i += 7) spread = std::max(spread, std::fabs(a.values[i]));
  EXPECT_GT(spread, 3.f);
}

}  // namespace
}  // namespace engine::test

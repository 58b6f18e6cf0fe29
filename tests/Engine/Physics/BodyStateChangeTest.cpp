// Bodies whose kind, constraints, trigger flag or size change while the game runs, in
// the orders gameplay code changes them: held then shot, made dynamic and pushed in the
// same call, carried as a trigger and dropped, resized or switched off from a callback.
#include "tests/Engine/Physics/PhysicsTestSupport.h"

namespace engine::test {
namespace {

class BodyStateChangeTest : public PhysicsTest {};

// A body held in place by its transform with all motion frozen and its collider off, then
// released: collider on, only spin about y allowed, velocity set, all before the next step.
TEST_F(BodyStateChangeTest, HeldBodyStaysWherePlacedAndLeavesAtTheVelocitySet) {
  GameObject* held = DynamicBox("Held", {0, 2, 0});
  auto* rb = held->GetComponent<Rigidbody>();
  auto* box = held->GetComponent<BoxCollider>();
  box->SetEnabled(false);
  rb->SetConstraints(RigidbodyConstraints::FreezeAll);
  for (int i = 0; i < 10; ++i) {
    held->transform().SetPosition({0.1f * static_cast<float>(i), 2, 0});
    Steps(1);
  }
  EXPECT_EQ(held->transform().position(), (Vector3{0.9f, 2, 0}));

  box->SetEnabled(true);
  rb->SetConstraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
  rb->SetUseGravity(false);
  rb->SetVelocity({0, 0, 45});
  Steps(1);
  EXPECT_NEAR(held->transform().position().z, 45.f * 0.02f, 1e-4f);
  EXPECT_NEAR(rb->velocity().z, 45.f, 1e-4f);
}

// Shell chunks and wall bricks: kinematic bodies made dynamic and blown apart in one call,
// on a copy made this very frame and on objects that have been standing for a while.
TEST_F(BodyStateChangeTest, BodiesMadeDynamicTakeAnImpulseGivenInTheSameCall) {
  GameObject* shell = GameObject::CreateTemplate("Shell");
  for (float x : {-1.f, 1.f}) {
    GameObject* chunk = GameObject::Create("Chunk", &shell->transform());
    chunk->transform().SetLocalPosition({x, 0, 0});
    chunk->AddComponent<BoxCollider>(Vector3{0.5f, 0.5f, 0.5f});
    auto* rb = chunk->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    rb->SetUseGravity(false);
  }
  for (bool freshCopy : {true, false}) {
    SCOPED_TRACE(freshCopy ? "copy made this frame" : "standing copy");
    GameObject* copy = Instantiate(shell, Vector3{0, 0, freshCopy ? 0.f : 20.f}, Quaternion::identity);
    if (!freshCopy) Steps(5);
    const Vector3 centre = copy->transform().position();
    auto chunks = copy->GetComponentsInChildren<Rigidbody>();
    ASSERT_EQ(chunks.size(), 2u);
    for (Rigidbody* rb : chunks) {
      rb->SetIsKinematic(false);
      rb->AddExplosionForce(14.f, centre, 2.5f, 0.f, ForceMode::Impulse);
    }
    Steps(1);
    for (Rigidbody* rb : chunks) {
      const float outward = rb->transform().position().x - centre.x;
      EXPECT_GT(rb->velocity().x * outward, 0.f) << "pushed away from the centre";
      EXPECT_GT(std::fabs(rb->velocity().x), 1.f);
    }
  }
}

// Many moving bodies frozen at once (switched to kinematic in one loop, rebuilt together at
// the next step): each reads at rest at once and stays where it was.
TEST_F(BodyStateChangeTest, BodiesSwitchedToKinematicTogetherReadAtRestAndStay) {
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 80; ++i) {
    GameObject* go = DynamicBox("Box" + std::to_string(i), {static_cast<float>(i) * 2.f, 5, 0});
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity({0, 0, 3});
    bodies.push_back(rb);
  }
  Steps(5);
  for (Rigidbody* rb : bodies) rb->SetIsKinematic(true);
  std::vector<Vector3> at;
  for (Rigidbody* rb : bodies) {
    EXPECT_EQ(rb->velocity(), Vector3::zero);
    at.push_back(rb->transform().position());
  }
  Steps(5);
  for (size_t i = 0; i < bodies.size(); ++i) EXPECT_EQ(bodies[i]->transform().position(), at[i]);
}

// Picked up (trigger, kinematic), carried over the ground by its transform, dropped (solid,
// dynamic): it lands on the ground and says so once.
TEST_F(BodyStateChangeTest, CarriedAsATriggerThenDroppedLandsAndCollidesOnce) {
  Record(StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40}));
  GameObject* cube = DynamicBox("Cube", {0, 0.5f, 0});
  Record(cube);
  auto* rb = cube->GetComponent<Rigidbody>();
  auto* box = cube->GetComponent<BoxCollider>();
  Steps(20);
  EXPECT_EQ(Count("Cube CollisionEnter Ground"), 1);

  box->SetIsTrigger(true);
  rb->SetIsKinematic(true);
  for (int i = 1; i <= 10; ++i) {
    cube->transform().SetPosition({0.5f * static_cast<float>(i), 2.5f, 0});
    Steps(1);
  }
  EXPECT_NEAR(cube->transform().position().y, 2.5f, 1e-5f);
  EXPECT_NEAR(cube->transform().position().x, 5.f, 1e-5f);

  box->SetIsTrigger(false);
  rb->SetIsKinematic(false);
  Steps(120);
  EXPECT_NEAR(cube->transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(cube->transform().position().x, 5.f, 0.05f);
  EXPECT_EQ(Count("Cube CollisionEnter Ground"), 2);  // once before the pick-up, once now
}

// A runner (kinematic trigger) drives into a row of two gates in one step; the first
// gate's handler switches the other gate off and widens the runner, which then reaches a
// box that only the wider runner touches.
TEST_F(BodyStateChangeTest, TriggerHandlerMaySwitchOffAPendingPartnerAndResizeItself) {
  GameObject* runner = Make("Runner", {0, 0, 0});
  auto* runnerBox = runner->AddComponent<BoxCollider>(Vector3{1, 1, 1});
  runnerBox->SetIsTrigger(true);
  runner->AddComponent<Rigidbody>()->SetIsKinematic(true);
  ContactRecorder* rec = Record(runner);

  GameObject* left = StaticBox("GateA", {-0.4f, 0, 3}, {0.5f, 1, 0.5f});
  GameObject* right = StaticBox("GateB", {0.4f, 0, 3}, {0.5f, 1, 0.5f});
  StaticBox("Side", {2.5f, 0, 6}, {0.5f, 1, 0.5f});
  rec->onEvent = [&](const std::string& hook, GameObject& other) {
    if (hook != "TriggerEnter" || !other.name.starts_with("Gate")) return;
    GameObject* partner = &other == left ? right : left;
    partner->GetComponent<BoxCollider>()->SetEnabled(false);
    runnerBox->SetSize({6, 1, 1});
  };
  Steps(1);
  runner->transform().SetPosition({0, 0, 3});  // both gates at once
  Steps(1);
  EXPECT_EQ(Count("Runner TriggerEnter GateA") + Count("Runner TriggerEnter GateB"), 1);
  runner->transform().SetPosition({0, 0, 6});
  Steps(1);
  EXPECT_EQ(Count("Runner TriggerEnter Side"), 1);
}

// A resting body frozen where it is keeps its place in the broadphase: its contact with the
// ground ends (a kinematic body does not meet static colliders), the box resting on it
// stays in contact throughout, and made dynamic again it meets the ground again.
TEST_F(BodyStateChangeTest, BodyFrozenInPlaceLeavesTheGroundAndKeepsWhatRestsOnIt) {
  Record(StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40}));
  GameObject* base = DynamicBox("Base", {0, 0.5f, 0});
  GameObject* top = DynamicBox("Top", {0, 1.5f, 0});
  Record(base);
  Record(top);
  Steps(30);
  ASSERT_EQ(Count("Base CollisionEnter Ground"), 1);
  ASSERT_EQ(Count("Top CollisionEnter Base"), 1);
  const int pairsResting = world().broadphasePairCount();

  auto* rb = base->GetComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  Steps(2);
  EXPECT_EQ(Count("Base CollisionExit Ground"), 1);
  EXPECT_EQ(Count("Ground CollisionExit Base"), 1);
  EXPECT_EQ(world().broadphasePairCount(), pairsResting - 1);
  Steps(20);
  EXPECT_NEAR(top->transform().position().y, 1.5f, 0.02f);
  EXPECT_EQ(Count("Top CollisionExit Base"), 0);

  rb->SetIsKinematic(false);
  Steps(20);
  EXPECT_EQ(Count("Base CollisionEnter Ground"), 2);
  EXPECT_EQ(Count("Top CollisionEnter Base"), 1);
  EXPECT_NEAR(base->transform().position().y, 0.5f, 0.02f);
}

}  // namespace
}  // namespace engine::test

// Enter/exit callbacks: once per start and end of touching, on both objects, also when a
// collider goes away or a callback destroys the other side.
#include "tests/Engine/Physics/PhysicsTestSupport.h"

namespace engine::test {
namespace {

// Each test builds a small scene, steps the engine and checks the lines that ContactRecorder
// components wrote into the fixture's journal. A line names the object that heard the event, the
// hook and the other object, so a pair recorded on both sides leaves two lines per event.
// Comparing the whole journal also fixes the order and rules out extra lines, while Count looks at
// one line alone. Tests that loop over cases keep one engine throughout, so they must remove old
// objects and clear the journal, or names and counts carry over.
class ContactCallbackTest : public PhysicsTest {};

struct PassCase {
  const char* name;
  bool kinematicMover;  // else a dynamic body without gravity, moved by its velocity
};

class TriggerPassTest : public PhysicsTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(TriggerPassTest, EnterOnceAndExitOnceOnBothSides) {
  GameObject* zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2});
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  Record(zone);
  // Starts clear of the zone: the zone reaches x = -1 and the sphere's radius is 0.25, so touching
  // begins only near x = -1.25.
  GameObject* mover = DynamicSphere("Mover", {-3, 0, 0}, 0.25f);
  Record(mover);
  Rigidbody* rb = mover->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetIsKinematic(GetParam().kinematicMover);
  // 5 units a second over the fixture's 0.02 s step is 0.1 per step, the same pace as the
  // kinematic branch below, so both kinds share one step count.
  if (!GetParam().kinematicMover) rb->SetVelocity({5, 0, 0});

  // 6 units at 0.1 per step: about 25 steps inside the zone.
  for (int i = 0; i < 60; ++i) {
    if (GetParam().kinematicMover) {
      // Computed from the index rather than added up, so rounding does not build up: -2.9 before
      // the first step, 3.0 before the last.
      mover->transform().SetPosition({-3.f + 0.1f * static_cast<float>(i + 1), 0, 0});
    }
    Steps(1);
  }
  // Past 1 + 0.25 = 1.25 the sphere has left the zone, so this shows that the exit was really due.
  EXPECT_GT(mover->transform().position().x, 2.5f);
  EXPECT_EQ(*journal, (ContactJournal{"Zone TriggerEnter Mover", "Mover TriggerEnter Zone",
                                      "Zone TriggerExit Mover", "Mover TriggerExit Zone"}));
}

INSTANTIATE_TEST_SUITE_P(Movers, TriggerPassTest,
                         ::testing::Values(PassCase{"Kinematic", true}, PassCase{"Dynamic", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactCallbackTest, StaticTriggerAndStaticColliderGiveNothing) {
  GameObject* zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2});
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  Record(zone);
  // The wall spans x = 0 to 1 and lies wholly inside the zone. The overlap is real, and the
  // journal stays empty because neither side has a Rigidbody.
  Record(StaticBox("Wall", {0.5f, 0, 0}, {1, 1, 1}));
  Steps(10);
  EXPECT_TRUE(journal->empty());
}

TEST_F(ContactCallbackTest, RestingBoxEntersOnceAndStaysTouching) {
  GameObject* ground = StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
  Record(ground);
  GameObject* box = DynamicBox("Box", {0, 2, 0});
  // Only an enter writes lastCollision, so after all the steps it still holds the landing, not the
  // resting state.
  ContactRecorder* rec = Record(box);
  Steps(400);  // falls, bounces a little, settles and sleeps

  // A bounce reported as leaving the ground would add exit lines and a second enter, and fail this
  // comparison.
  EXPECT_EQ(*journal, (ContactJournal{"Ground CollisionEnter Box", "Box CollisionEnter Ground"}));
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
  EXPECT_TRUE(box->GetComponent<Rigidbody>()->IsSleeping());
  // A sleeping box still counts as touching: falling asleep must not end the pair.
  EXPECT_EQ(world().touchingPairCount(), 1);
  // The box's view of the first contact: the ground, a point on its top face, normal up.
  const Collision& c = rec->lastCollision;
  EXPECT_EQ(c.collider, ground->GetComponent<BoxCollider>());
  EXPECT_EQ(c.gameObject->name, "Ground");
  // Null because the other side, the ground, is a collider without a Rigidbody.
  EXPECT_EQ(c.rigidbody, nullptr);
  ASSERT_GT(c.contactCount(), 0);
  EXPECT_NEAR(c.GetContact(0).normal.y, 1.f, 1e-3f);
  EXPECT_NEAR(c.GetContact(0).point.y, 0.f, 0.1f);  // within one step's penetration
  // The ground seen from the falling box: coming up at the speed of the fall (1.5 m drop).
  EXPECT_NEAR(c.relativeVelocity.y, 5.4f, 0.6f);
}

TEST_F(ContactCallbackTest, DisablingDeactivatingOrDestroyingEndsContactsWithExits) {
  struct Case {
    const char* what;
    std::function<void(GameObject*)> end;
    // Frames to run before the exit is due: 0 when it must be in the journal as soon as the call
    // returns, 1 for Destroy, which waits for the end of the frame.
    int framesAfter;
  };
  const std::vector<Case> cases = {
      {"disable collider", [](GameObject* g) { g->GetComponent<BoxCollider>()->SetEnabled(false); }, 0},
      {"deactivate object", [](GameObject* g) { g->SetActive(false); }, 0},
      {"destroy object", [](GameObject* g) { Destroy(g); }, 1},
      {"destroy collider", [](GameObject* g) { Destroy(g->GetComponent<BoxCollider>()); }, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    journal->clear();
    GameObject* zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2});
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    Record(zone);
    GameObject* body = DynamicBox("Body", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    // Kinematic, so gravity cannot carry the body out of the zone and end the contact on its own.
    body->GetComponent<Rigidbody>()->SetIsKinematic(true);
    Record(body);
    Steps(2);
    ASSERT_EQ(Count("Zone TriggerEnter Body"), 1);

    k.end(body);
    // With 0 this runs no step at all, so the next check sees only what the call itself reported.
    Steps(k.framesAfter);
    EXPECT_EQ(Count("Zone TriggerExit Body"), 1);
    // Further steps must not report the same exit a second time.
    Steps(3);
    EXPECT_EQ(Count("Zone TriggerExit Body"), 1);
    EXPECT_EQ(world().touchingPairCount(), 0);
    DestroyImmediate(zone);
    // After a deferred Destroy the pointer may dangle, so body is used here only in the cases that
    // merely switched something off.
    if (k.framesAfter == 0) DestroyImmediate(body);
    Steps(1);
  }
}

TEST_F(ContactCallbackTest, EndingARestingPairGivesCollisionExitsOnBothSides) {
  struct Case {
    const char* what;
    std::function<void(GameObject* ground, GameObject* box)> end;
    ContactJournal exits;
  };
  const std::vector<Case> cases = {
      {"disable the ground's collider",
       [](GameObject* g, GameObject*) { g->GetComponent<BoxCollider>()->SetEnabled(false); },
       {"Ground CollisionExit Box", "Box CollisionExit Ground"}},
      {"deactivate the box", [](GameObject*, GameObject* b) { b->SetActive(false); },
       {"Ground CollisionExit Box", "Box CollisionExit Ground"}},
      // The box's own behaviours hear it too: its collider goes in the OnDisable pass,
      // before any OnDestroy.
      {"destroy the box", [](GameObject*, GameObject* b) { DestroyImmediate(b); },
       {"Ground CollisionExit Box", "Box CollisionExit Ground"}},
      {"destroy the ground at the end of the frame", [](GameObject* g, GameObject*) { Destroy(g); },
       {"Ground CollisionExit Box", "Box CollisionExit Ground"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameObject* ground = StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Record(ground);
    // The box's underside starts 0.1 above the ground, so it lands well within the 30 steps (0.6
    // s).
    GameObject* box = DynamicBox("Box", {0, 0.6f, 0});
    Record(box);
    Steps(30);
    ASSERT_EQ(Count("Ground CollisionEnter Box"), 1);
    // Drops the enter lines, so the comparison below sees only what ending the pair adds.
    journal->clear();
    // Ids are taken while both objects are alive. After the case has run either pointer may
    // dangle, and the cleanup resolves the ids to find which objects still need destroying.
    const ObjectId boxId = box->id(), groundId = ground->id();
    k.end(ground, box);
    // Gives the deferred Destroy the end of a frame to act in; the other cases need no step.
    Steps(2);
    EXPECT_EQ(*journal, k.exits);
    EXPECT_EQ(world().touchingPairCount(), 0);
    if (Object* g = driver->engine().registry().Resolve(groundId)) DestroyImmediate(g);
    if (Object* b = driver->engine().registry().Resolve(boxId)) DestroyImmediate(b);
    Steps(1);
    journal->clear();
  }
}

TEST_F(ContactCallbackTest, ReenabledColliderEntersAgain) {
  GameObject* zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2});
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  Record(zone);
  // Has no recorder, so the journal holds only the zone's half of each event.
  GameObject* body = DynamicBox("Body", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  body->GetComponent<Rigidbody>()->SetIsKinematic(true);
  Steps(2);
  zone->GetComponent<BoxCollider>()->SetEnabled(false);
  Steps(2);
  zone->GetComponent<BoxCollider>()->SetEnabled(true);
  Steps(2);
  EXPECT_EQ(*journal, (ContactJournal{"Zone TriggerEnter Body", "Zone TriggerExit Body",
                                      "Zone TriggerEnter Body"}));
}

TEST_F(ContactCallbackTest, CallbackThatDestroysTheOtherSideIsSafe) {
  struct Case {
    const char* what;
    bool immediate;
  };
  for (const Case k : {Case{"deferred", false}, Case{"immediate", true}}) {
    SCOPED_TRACE(k.what);
    journal->clear();
    GameObject* ground = StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    ContactRecorder* killer = Record(ground);
    // Captures k by reference, which holds because the ground, and the recorder with it, is
    // destroyed before the loop moves on to the next case.
    killer->onEvent = [&](const std::string& hook, GameObject& other) {
      // Destroying a box can send the ground an exit from inside this callback; without the check
      // that exit would destroy the same box again.
      if (hook != "CollisionEnter") return;
      if (k.immediate) {
        DestroyImmediate(&other);
      } else {
        Destroy(&other);
      }
    };
    // Two boxes landing in the same step: the second enter must still be safe.
    GameObject* a = DynamicBox("A", {-2, 0.6f, 0});
    GameObject* b = DynamicBox("B", {2, 0.6f, 0});
    Record(a);
    Record(b);
    Steps(30);
    // The recorder writes its line before it calls onEvent, so the ground's enter is counted even
    // when the box dies at once.
    EXPECT_EQ(Count("Ground CollisionEnter A"), 1);
    EXPECT_EQ(Count("Ground CollisionEnter B"), 1);
    // Deferred destruction still lets the box hear its own enter; an immediate one ends it.
    EXPECT_EQ(Count("A CollisionEnter Ground"), k.immediate ? 0 : 1);
    EXPECT_EQ(world().touchingPairCount(), 0);
    DestroyImmediate(ground);
  }
}

TEST_F(ContactCallbackTest, CopiesOfATemplateAreBodiesOfTheirOwn) {
  Record(StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20}));
  GameObject* templ = GameObject::CreateTemplate("Crate");
  templ->AddComponent<BoxCollider>(Vector3{1, 1, 1});
  templ->AddComponent<Rigidbody>()->SetMass(3.f);
  GameObject* a = Instantiate(templ, Vector3{-2, 1, 0}, Quaternion::identity);
  // Dropped from 3 while the other copy starts at 1, so the two land at different times, each on
  // its own body.
  GameObject* b = Instantiate(templ, Vector3{2, 3, 0}, Quaternion::identity);
  Steps(150);
  // Both copies carry the same name, so the count of 2 stands for one landing each.
  EXPECT_EQ(Count("Ground CollisionEnter Crate(Clone)"), 2);
  EXPECT_NEAR(a->transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(b->transform().position().y, 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(b->GetComponent<Rigidbody>()->mass(), 3.f);
  EXPECT_EQ(templ->transform().position().y, 0.f);  // the template itself never simulates
}

TEST_F(ContactCallbackTest, TriggerOnAChildOfABodyReportsToBothObjects) {
  GameObject* zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2});
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  GameObject* carrier = Make("Carrier", {-5, 0, 0});
  Rigidbody* rb = carrier->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  Record(carrier);
  GameObject* sensor = GameObject::Create("Sensor", &carrier->transform());
  // The sensor starts at x = -5 + 1 = -4, well short of the zone's edge at -1, so nothing touches
  // in the first step.
  sensor->transform().SetLocalPosition({1, 0, 0});
  sensor->AddComponent<SphereCollider>(0.25f)->SetIsTrigger(true);
  Record(sensor);
  Steps(1);
  // The sensor has no Rigidbody of its own; its collider belongs to the body on its parent.
  EXPECT_EQ(sensor->GetComponent<SphereCollider>()->attachedRigidbody(), rb);
  carrier->transform().SetPosition({-1, 0, 0});  // the sensor is now at the zone's centre
  Steps(2);
  EXPECT_EQ(Count("Sensor TriggerEnter Zone"), 1);
  // The carrier has no collider and hears the event only as the owner of the body.
  EXPECT_EQ(Count("Carrier TriggerEnter Zone"), 1);
}

}  // namespace
}  // namespace engine::test

/*
 * Checks what Instantiate copies and how references inside the copy are rewired. A small template
 * whose Link components point at each other, at their own hierarchy and at an outside object is
 * copied, and each reference is then compared with the copy's objects or the outside one. Other
 * tests follow hook order, active state and pose, and copying from a live object that is already
 * queued for destruction.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "Engine/Core/Engine.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

// Covers the kinds of field a copy has to treat differently: a plain value, references to an
// object, a component and a transform, and references held inside a vector.
class Link : public Behaviour {
 public:
  int value = 0;
  Ref<GameObject> inside;   // points into the same hierarchy
  Ref<Link> sibling;        // component inside the hierarchy
  Ref<Transform> outside;   // points at a scene object outside the hierarchy
  std::vector<Ref<GameObject>> many;
};

struct Built {
  GameObject* root;
  GameObject* child;
  Link* rootLink;
  Link* childLink;
};

// Builds a root with one child and wires them in both directions, so a copy has to resolve
// references from parent to child and back. The raw pointers in the result are usable only while
// the template lives.
Built BuildTemplate(GameObject* external) {
  Built b{};
  b.root = GameObject::CreateTemplate("Cube");
  b.child = GameObject::Create("Label", &b.root->transform());
  // The offset makes the child's pose checkable: a copy placed at (5, 0, 0) must show its label at
  // (5, 1, 0).
  b.child->transform().SetLocalPosition({0, 1, 0});
  b.rootLink = b.root->AddComponent<Link>();
  b.childLink = b.child->AddComponent<Link>();
  b.rootLink->value = 42;
  b.rootLink->inside = b.child;
  b.rootLink->sibling = b.childLink;
  b.rootLink->outside = &external->transform();
  // Mixes an inside, an outside and a root reference, so the elements of one vector need different
  // treatment.
  b.rootLink->many = {b.child, external, b.root};
  b.childLink->sibling = b.rootLink;
  return b;
}

TEST_F(CoreTest, InstantiateRemapsInternalRefsAndKeepsExternalOnes) {
  auto* external = GameObject::Create("Camera");
  Built t = BuildTemplate(external);
  t.rootLink->value = 43;  // current field values are copied, not those at creation

  GameObject* copy = Instantiate(t.root, Vector3{5, 0, 0}, Quaternion::identity);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "Cube(Clone)");
  EXPECT_FALSE(copy->isTemplate());
  EXPECT_TRUE(copy->activeInHierarchy());
  auto* link = copy->GetComponent<Link>();
  ASSERT_NE(link, nullptr);
  Transform* label = copy->transform().Find("Label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->position(), (Vector3{5, 1, 0}));

  EXPECT_EQ(link->value, 43);
  EXPECT_EQ(link->inside.get(), &label->gameObject());
  EXPECT_EQ(link->sibling.get(), label->gameObject().GetComponent<Link>());
  // Following the reference to the child and back must end at the copied root's Link, not the
  // template's.
  EXPECT_EQ(link->sibling->sibling.get(), link);
  EXPECT_EQ(link->outside.get(), &external->transform());
  ASSERT_EQ(link->many.size(), 3u);
  EXPECT_EQ(link->many[0].get(), &label->gameObject());
  EXPECT_EQ(link->many[1].get(), external);
  EXPECT_EQ(link->many[2].get(), copy);
  // The template is untouched.
  EXPECT_EQ(t.rootLink->inside.get(), t.child);
  EXPECT_EQ(t.rootLink->sibling.get(), t.childLink);
}

TEST_F(CoreTest, CopiesAreLiveObjectsWithHooksAfterTheCopyIsComplete) {
  class Checker : public Recorder {
   public:
    using Recorder::Recorder;
    Ref<GameObject> partner;
    bool partnerWasCopyInAwake = false;
    void Awake() override {
      Recorder::Awake();
      // True only if partner already points at the copied part, so it proves that references are
      // rewired before the first Awake runs.
      partnerWasCopyInAwake = partner && !partner->isTemplate();
    }
  };
  auto* templ = GameObject::CreateTemplate("T");
  auto* part = GameObject::Create("part", &templ->transform());
  auto* checker = templ->AddComponent<Checker>(journal, "t");
  checker->partner = part;
  AddRecorder(part, "part");
  driver.Step();
  EXPECT_TRUE(journal->empty());

  // Passing a component copies its whole object, children included, as the part's hooks below
  // show. What comes back is the matching component on the copy.
  auto* copy = Instantiate(checker);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, checker);
  EXPECT_TRUE(copy->partnerWasCopyInAwake);
  EXPECT_THAT(*journal, ElementsAre("t.Awake", "t.OnEnable", "part.Awake", "part.OnEnable"));
  journal->clear();
  driver.Step();
  EXPECT_THAT(Only("Start"), ElementsAre("t.Start", "part.Start"));
}

TEST_F(CoreTest, CopyKeepsActiveSelfAndParentKeepsLocalPose) {
  auto* templ = GameObject::CreateTemplate("T");
  templ->transform().SetLocalPosition({1, 2, 3});
  auto* hidden = GameObject::Create("hidden", &templ->transform());
  hidden->SetActive(false);
  AddRecorder(hidden, "h");
  auto* holder = GameObject::Create("holder");
  holder->transform().SetPosition({10, 0, 0});

  // With only a parent given, the local position (1, 2, 3) is kept. Under a holder at (10, 0, 0)
  // the world position becomes (11, 2, 3).
  auto* copy = Instantiate(templ, &holder->transform());
  EXPECT_EQ(copy->transform().parent(), &holder->transform());
  EXPECT_EQ(copy->transform().localPosition(), (Vector3{1, 2, 3}));
  EXPECT_EQ(copy->transform().position(), (Vector3{11, 2, 3}));
  GameObject& hiddenCopy = copy->transform().GetChild(0)->gameObject();
  EXPECT_FALSE(hiddenCopy.activeSelf());
  EXPECT_TRUE(journal->empty());  // inactive copies wait for activation
  hiddenCopy.SetActive(true);
  EXPECT_THAT(*journal, ElementsAre("h.Awake", "h.OnEnable"));
}

// An object replaced by copies of itself in one frame (guns swapped for several copies of
// the first): its destruction is only queued, so the copies are whole and keep their own
// references; a component removed at once beforehand is not copied.
TEST_F(CoreTest, CopiesOfAnObjectQueuedForDestructionAreWholeAndLive) {
  auto* external = GameObject::Create("Track");
  Built b = BuildTemplate(external);
  auto* live = Instantiate(b.root);
  live->AddComponent<Recorder>(journal, "extra");
  driver.Step(1, 0.02f);
  journal->clear();

  // Order matters here: the recorder is gone before the copies are taken, while Destroy only
  // queues live, which therefore stays readable for both Instantiate calls.
  DestroyImmediate(live->GetComponent<Recorder>());
  Destroy(live);
  auto* first = Instantiate(live);
  auto* second = Instantiate(live);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const Ref<GameObject> original = live;
  driver.Step(1, 0.02f);

  EXPECT_FALSE(original);
  for (GameObject* copy : {first, second}) {
    ASSERT_TRUE(copy->IsAlive());
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(copy->GetComponent<Recorder>(), nullptr);
    auto* link = copy->GetComponent<Link>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->value, 42);
    // In live this reference points at live's own child, so each copy must point at its own child
    // rather than at live's, which is destroyed by now.
    EXPECT_EQ(link->inside.get(), &copy->transform().GetChild(0)->gameObject());
    EXPECT_EQ(link->outside.get(), &external->transform());
  }
  // The removed recorder's own farewell, and nothing from a copy of it.
  EXPECT_THAT(*journal, ElementsAre("extra.OnDisable", "extra.OnDestroy"));
}

TEST_F(CoreTest, InstantiateOfDestroyedOrNullIsAnError) {
  // The cast gives the null argument a pointer type, which the call needs to choose what to
  // instantiate.
  EXPECT_EQ(Instantiate(static_cast<const GameObject*>(nullptr)), nullptr);
  EXPECT_TRUE(driver.log().Contains("Instantiate"));
}

}  // namespace
}  // namespace engine::test

// Materials shared versus per-renderer, and the timed effect components.
#include <gtest/gtest.h>

#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Feedback.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/ParticleSystemRenderer.h"
#include "Engine/Render/TrailRenderer.h"

namespace engine {
namespace {

// Checks who owns the visible state of renderers and how effect components change as frames pass.
// The material tests separate an asset shared by several renderers from the instance that a
// renderer makes for itself, also after copying. The particle, trail and feedback tests advance a
// HeadlessDriver by fixed frame lengths and compare counts and flags with the time that has
// passed. Frames of 1/8 s are used where timing is exact, because their sums carry no rounding
// error in a float.
MeshRenderer* MakeRenderer(const std::shared_ptr<Material>& m) {
  MeshRenderer* r = GameObject::Create("Cube")->AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Cube));
  r->SetSharedMaterial(m);
  return r;
}

TEST(MaterialTest, InstanceChangesOneRendererSharedChangesAll) {
  HeadlessDriver driver;
  auto asset = Material::Create("CubeLevel1");
  asset->SetColor(Color::red);
  MeshRenderer* a = MakeRenderer(asset);
  MeshRenderer* b = MakeRenderer(asset);

  // The first call gives this renderer its own copy of the asset, and later calls return the same
  // copy. The other renderer keeps showing the asset.
  std::shared_ptr<Material> own = a->material();
  EXPECT_NE(own, asset);
  EXPECT_EQ(a->material(), own) << "one instance per renderer";
  EXPECT_EQ(own->color(), Color::red) << "the instance starts as a copy";
  own->SetColor(Material::kOutlineColor, Color::white);
  own->SetColor(Color::green);
  EXPECT_EQ(asset->color(), Color::red);
  // Setting the outline on the instance must not add the property to the asset.
  EXPECT_FALSE(asset->HasProperty("_OtlColor"));
  EXPECT_EQ(b->sharedMaterial()->color(), Color::red);

  asset->SetColor(Color::blue);
  EXPECT_EQ(b->sharedMaterial()->color(), Color::blue);
  EXPECT_EQ(a->material()->color(), Color::green) << "an instance no longer follows its asset";

  // A copy of a renderer shares what the source shows but makes its own instance.
  MeshRenderer* c = Instantiate(a);
  // The source shows its instance by now, so that is what the copy shares, not the original asset.
  // This is read before material(), which makes the copy's own instance.
  EXPECT_EQ(c->sharedMaterial(), own);
  EXPECT_NE(c->material(), own);
  c->material()->SetColor(Color::black);
  EXPECT_EQ(own->color(), Color::green);
}

TEST(MaterialTest, NamedProperties) {
  Material m("Bullet");
  EXPECT_TRUE(m.HasProperty("_Color"));
  EXPECT_EQ(m.color(), Color::white);
  EXPECT_FALSE(m.HasProperty("_OtlColor"));
  // A colour that was never set reads as transparent black, so HasProperty is needed to tell it
  // from a stored one.
  EXPECT_EQ(m.GetColor("_OtlColor"), Color(0.f, 0.f, 0.f, 0.f));
  m.SetFloat("_Outline", 0.05f);
  EXPECT_FLOAT_EQ(m.GetFloat("_Outline"), 0.05f);
  // Shared hands out one material per name, so everyone asking for that name sees the same
  // changes.
  EXPECT_EQ(Material::Shared("Ray"), Material::Shared("Ray"));
  EXPECT_NE(Material::Shared("Ray"), Material::Shared("Gate"));
}

TEST(RendererTest, MeshFromFilterAndRotatedBounds) {
  HeadlessDriver driver;
  MeshRenderer* r = GameObject::Create("Gun")->AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Sphere));
  EXPECT_EQ(r->EffectiveMesh(), Mesh::Primitive(PrimitiveType::Sphere));
  // Once the object has a MeshFilter, its mesh wins over the one given to the renderer.
  r->gameObject().AddComponent<MeshFilter>(Mesh::Named("Gun3"));
  EXPECT_EQ(r->EffectiveMesh().name, "Gun3");

  Transform& t = r->gameObject().transform();
  t.SetPosition({1.f, 2.f, 3.f});
  t.SetLocalScale({2.f, 1.f, 1.f});
  t.SetEulerAngles({0.f, 90.f, 0.f});  // the long side now lies along z
  const Bounds b = r->bounds();
  EXPECT_NEAR(b.center.z, 3.f, 1e-5f);
  // The box is stretched to 2 along its local x and then turned a quarter about y, so the world
  // sizes become 1 in x and 2 in z.
  EXPECT_NEAR(b.size().x, 1.f, 1e-4f);
  EXPECT_NEAR(b.size().z, 2.f, 1e-4f);
}

TEST(ParticleSystemTest, StopsByItselfAfterItsDuration) {
  HeadlessDriver driver;
  GameObject* go = GameObject::Create("Explosion");
  ParticleSystem* ps = go->AddComponent<ParticleSystem>();
  // Emission lasts 1 s and the last particles live another 0.5 s, so the system counts as playing
  // until 1.5 s.
  ps->duration = 1.f;
  ps->startLifetime = 0.5f;
  ps->Play();
  struct Step {
    float until;
    bool emitting, playing;
  };
  // Frames of 1/8 s from the play.
  const Step table[] = {{0.5f, true, true}, {0.875f, true, true}, {1.f, false, true},
                        {1.375f, false, true}, {1.5f, false, false}, {3.f, false, false}};
  float at = 0.f;
  for (const Step& s : table) {
    // The small margin keeps a tiny shortfall in the sum from causing an extra frame.
    while (at + 1e-6f < s.until) {
      driver.Step(1, 0.125f);
      at += 0.125f;
    }
    EXPECT_EQ(ps->isEmitting(), s.emitting) << "t=" << at;
    EXPECT_EQ(ps->isPlaying(), s.playing) << "t=" << at;
  }

  ps->loop = true;
  ps->Play();
  // Forty frames make 5 s, five times the duration, so only looping can keep it playing.
  driver.Step(40, 0.125f);
  EXPECT_TRUE(ps->isPlaying());
  ps->Stop();
  // Stop ends playing at once, whereas the natural end waits for the last particles.
  EXPECT_FALSE(ps->isPlaying());
}

TEST(ParticleSystemTest, PlaysOnActivationWithChildrenAndFreezesWithTime) {
  HeadlessDriver driver;
  GameObject* root = GameObject::CreateTemplate("Effect");
  ParticleSystem* main = root->AddComponent<ParticleSystem>();
  main->startColor = Color::yellow;
  GameObject* child = GameObject::Create("Sparks", &root->transform());
  // With playOnAwake off, the child can be started only by the parent's Play further down.
  child->AddComponent<ParticleSystem>()->playOnAwake = false;

  // Instantiating a component copies its whole object and returns the matching component of the
  // copy, which is why the child is then looked up by name.
  ParticleSystem* copy = Instantiate(main, Vector3{1.f, 0.f, 0.f}, Quaternion::identity);
  ParticleSystem* sparks = copy->gameObject().transform().Find("Sparks")->gameObject().GetComponent<ParticleSystem>();
  EXPECT_TRUE(copy->isPlaying()) << "playOnAwake";
  EXPECT_EQ(copy->startColor, Color::yellow);
  EXPECT_FALSE(sparks->isPlaying());
  EXPECT_FALSE(main->isPlaying()) << "templates never play";

  copy->Play();  // with children
  EXPECT_TRUE(sparks->isPlaying());
  Time::SetTimeScale(0.f);
  // These 100 frames would be 12.5 s of normal time, far longer than the effect lasts.
  driver.Step(100, 0.125f);
  EXPECT_TRUE(copy->isPlaying()) << "scaled time stood still";
  // The time scale is global, so it is set back once the frozen stretch is over.
  Time::SetTimeScale(1.f);
  copy->gameObject().SetActive(false);
  EXPECT_FALSE(copy->isPlaying());
}

// A burst copied from an effect template and tinted to its cube's colour: the copy's
// particle material and start colour change, the template's shared material does not.
TEST(ParticleSystemTest, TintingACopiedEffectLeavesTheTemplate) {
  HeadlessDriver driver;
  auto shared = Material::Create("Burst");
  GameObject* effect = GameObject::CreateTemplate("StackEffect");
  effect->AddComponent<ParticleSystem>();
  GameObject* sparks = GameObject::Create("Sparks", &effect->transform());
  sparks->AddComponent<ParticleSystem>();
  sparks->AddComponent<ParticleSystemRenderer>()->SetSharedMaterial(shared);

  GameObject* copy = Instantiate(effect, Vector3{0, 1, 0}, Quaternion::identity);
  // The lookup by the base type Renderer must find the ParticleSystemRenderer. The assertion
  // guards the uses of the pointer below.
  auto* renderer = copy->transform().GetChild(0)->gameObject().GetComponent<Renderer>();
  ASSERT_NE(renderer, nullptr);
  // material() gives the copy its own instance, so the tint does not reach the material it shares
  // with the template.
  renderer->material()->SetColor(Material::kColor, Color::red);
  copy->GetComponent<ParticleSystem>()->startColor = Color::red;

  EXPECT_EQ(renderer->material()->color(), Color::red);
  EXPECT_EQ(shared->color(), Color::white);
  EXPECT_EQ(effect->GetComponent<ParticleSystem>()->startColor, Color::white);
}

TEST(TrailRendererTest, KeepsThePointsOfItsTime) {
  HeadlessDriver driver;
  GameObject* bullet = GameObject::Create("Bullet");
  TrailRenderer* trail = bullet->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  for (int i = 0; i < 8; ++i) {
    bullet->transform().SetPosition({0.f, 0.f, static_cast<float>(i)});
    driver.Step(1, 0.125f);
  }
  // Points live 0.5 s: the last four frames' positions.
  ASSERT_EQ(trail->positionCount(), 4);
  EXPECT_FLOAT_EQ(trail->GetPosition(0).z, 4.f);
  EXPECT_FLOAT_EQ(trail->GetPosition(3).z, 7.f);
  driver.Step(1, 0.125f);  // did not move: no new point
  // The oldest point expires and none replaces it, so the count falls from four to three.
  EXPECT_EQ(trail->positionCount(), 3);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
}

TEST(TrailRendererTest, KeepsTheNewestPointsItHoldsAndStartsAfreshWhenSwitchedBackOn) {
  HeadlessDriver driver;
  GameObject* bullet = GameObject::Create("Bullet");
  TrailRenderer* trail = bullet->AddComponent<TrailRenderer>();
  trail->time = 10.f;  // nothing expires: only the ring's size limits the trail
  // Five points more than fit, so the five oldest must be overwritten.
  const int laid = TrailRenderer::kMaxPositions + 5;
  for (int i = 0; i < laid; ++i) {
    bullet->transform().SetPosition({0.f, 0.f, static_cast<float>(i)});
    driver.Step();
  }
  ASSERT_EQ(trail->positionCount(), TrailRenderer::kMaxPositions);
  for (int i = 0; i < trail->positionCount(); ++i) {
    // Reading starts at the oldest point kept: index 0 holds z = 5, although the newest points
    // have wrapped round to the ring's start.
    EXPECT_FLOAT_EQ(trail->GetPosition(i).z, static_cast<float>(laid - TrailRenderer::kMaxPositions + i)) << i;
  }
  // Times rise with the index, so a trail can be aged from its front.
  EXPECT_LT(trail->GetPoint(0).time, trail->GetPoint(trail->positionCount() - 1).time);

  // Parked and taken again elsewhere (a pooled bullet): no point of the old flight is left
  // to join the old place to the new one.
  bullet->SetActive(false);
  // The move happens while the object is inactive, as when a pooled bullet is placed before use.
  bullet->transform().SetPosition({20.f, 0.f, 0.f});
  bullet->SetActive(true);
  driver.Step();
  // One frame after the switch there is exactly one point, at the new place.
  ASSERT_EQ(trail->positionCount(), 1);
  EXPECT_FLOAT_EQ(trail->GetPosition(0).x, 20.f);
}

TEST(FeedbackTest, RecordsEveryPlayWithItsFrame) {
  HeadlessDriver driver;
  Feedback* fb = GameObject::Create("Cube")->AddComponent<Feedback>("LensDistortion");
  driver.Step(3);
  fb->PlayFeedbacks();
  driver.Step();
  // Both plays of this frame are kept as separate entries, and each is counted under its own name.
  fb->Play("Shake");
  fb->PlayFeedbacks();
  EXPECT_EQ(fb->PlayCount("LensDistortion"), 2);
  EXPECT_EQ(fb->PlayCount("Shake"), 1);
  // The size is asserted first because the entries are then read by index.
  ASSERT_EQ(fb->plays().size(), 3u);
  // One frame lies between the first play and the second, so their recorded frames differ by
  // exactly one.
  EXPECT_EQ(fb->plays()[0].frame + 1, fb->plays()[1].frame);
  EXPECT_TRUE(fb->IsPlaying());

  fb->SetEnabled(false);
  fb->PlayFeedbacks();
  EXPECT_EQ(fb->PlayCount("LensDistortion"), 2) << "a disabled player plays nothing";
}

}  // namespace
}  // namespace engine

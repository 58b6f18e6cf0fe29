/*
 * Builds, once per engine, the objects that level scenes copy, and keeps them in one engine
 * system. Get() finds that system or registers a new one and runs Build(), which fills the public
 * fields from the builders below and from the cube and gun template classes. Each builder here
 * makes a template root, hangs components and children on it and returns the root. The order in
 * Build() matters at its end: two gift items take their colours from the rainbow and bomb cubes,
 * so those must exist by then. Building the bullet also sets collision rules between layers.
 */
#include "Content/Templates/GameTemplates.h"

#include <memory>

#include "Content/Templates/CubeTemplates.h"
#include "Content/Templates/GunTemplates.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Physics/LayerMask.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Physics/SphereCollider.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/TrailRenderer.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Runner/Bullet.h"
#include "Scripts/Runner/Cannon.h"
#include "Scripts/Runner/Gun.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/TextMesh.h"

// The new system is registered before Build() runs, so a Get() made during building finds this
// instance, with its fields partly filled, instead of starting a second build.
GameTemplates& GameTemplates::Get() {
  engine::Engine& eng = engine::Engine::Current();
  if (GameTemplates* existing = eng.GetSystem<GameTemplates>()) return *existing;
  GameTemplates* templates = eng.AddSystem(std::make_unique<GameTemplates>());
  templates->Build();
  return *templates;
}

void GameTemplates::Build() {
  hitObstaclePunishmentText = BuildPunishmentText();
  mergeCubeEffect1 = BuildEffect("MergeCubeEffect1", engine::Color::white, 12);
  mergeCubeEffect2 = BuildEffect("MergeCubeEffect2", engine::Color::yellow, 8);
  stackEffect = BuildEffect("StackEffect", engine::Color::cyan, 6);
  cubes = CubeTemplates::BuildLevels();
  rainbowCube = CubeTemplates::BuildRainbow();
  bombCube = CubeTemplates::BuildBomb();
  guns = GunTemplates::Build();
  cannon = GunTemplates::BuildCannon();
  bullet = BuildBullet();
  comboText = BuildComboText();
  giftCubeItem = BuildGiftItem("GiftCubeUIObj", CubeTemplates::LevelColor(1), "");
  giftRainbowCubeItem = BuildGiftItem("GiftRainbowCubeUIObj", rainbowCube->color(), "RAINBOW");
  giftBombCubeItem = BuildGiftItem("GiftBombCubeUIObj", bombCube->color(), "BOMB");
}

engine::GameObject* GameTemplates::BuildGiftItem(const char* name, engine::Color color, const char* mark) {
  engine::GameObject* go = engine::GameObject::CreateTemplate(name);
  go->AddComponent<engine::RectTransform>()->Apply(engine::RectLayout::Centered({160.f, 160.f}));
  auto* picture = go->AddComponent<engine::Image>();
  picture->color = color;
  // The picture, the badge and both texts all give up pointer hits, so an item does not block a
  // control that lies behind it.
  picture->raycastTarget = false;
  // The count comes first among the labels: the UI manager writes it into the first one.
  engine::GameObject* badge = engine::GameObject::Create("CountBadge", &go->transform());
  badge->AddComponent<engine::RectTransform>()->Apply(
      engine::RectLayout::At({1.f, 0.f}, {-5.f, 5.f}, {80.f, 70.f}));
  auto* badgeImage = badge->AddComponent<engine::Image>();
  badgeImage->color = engine::Color(0.1f, 0.1f, 0.1f, 0.9f);
  badgeImage->raycastTarget = false;
  engine::GameObject* count = engine::GameObject::Create("Count", &badge->transform());
  count->AddComponent<engine::RectTransform>()->Apply(engine::RectLayout::Stretch());
  auto* countText = count->AddComponent<engine::Text>("1");
  countText->fontSize = 52.f;
  countText->color = engine::Color::white;
  countText->raycastTarget = false;
  // The kind's name, for a picture that is only a colour.
  engine::GameObject* kind = engine::GameObject::Create("Mark", &go->transform());
  // The label is 50 high and centred 45 above the middle, so it covers 20 to 70 and stays inside
  // the picture's upper edge at 80.
  kind->AddComponent<engine::RectTransform>()->Apply(engine::RectLayout::Centered({160.f, 50.f}, {0.f, 45.f}));
  auto* markText = kind->AddComponent<engine::Text>(mark);
  markText->fontSize = 30.f;
  markText->color = engine::Color::white;
  markText->raycastTarget = false;
  return go;
}

engine::GameObject* GameTemplates::BuildBullet() {
  engine::GameObject* go = engine::GameObject::CreateTemplate("Bullet");
  go->layer = engine::LayerMask::NameToLayer("Bullet");
  go->transform().SetLocalScale(engine::Vector3::one * 0.25f);
  go->AddComponent<engine::MeshRenderer>(engine::Mesh::Primitive(engine::PrimitiveType::Sphere));
  auto* collider = go->AddComponent<engine::SphereCollider>();
  collider->SetIsTrigger(true);
  // 43 units a second cross more than a unit per step: swept, so no thin target is jumped.
  collider->SetContinuous(true);
  // A trigger meets static targets only from a body; the bullet moves itself.
  auto* body = go->AddComponent<engine::Rigidbody>();
  // Kinematic and without gravity, the body adds no motion of its own, so forces cannot bend the
  // bullet's path.
  body->SetIsKinematic(true);
  body->SetUseGravity(false);
  // A short streak: about five units behind a bullet at full speed.
  auto* trail = go->AddComponent<engine::TrailRenderer>();
  // At 43 units a second, 0.12 seconds keep 43 * 0.12 = 5.16 units of trail. Points at least 0.3
  // apart limit that to about 17 segments per bullet, which counts when many fly at once.
  trail->time = 0.12f;
  trail->minVertexDistance = 0.3f;
  trail->startWidth = 0.16f;
  trail->endWidth = 0.02f;
  trail->startColor = engine::Color(1.f, 0.95f, 0.7f, 0.9f);
  trail->endColor = engine::Color(1.f, 0.6f, 0.2f, 0.f);
  go->AddComponent<Bullet>();
  // Bullets leave the guns from inside the runner's trigger: the two layers never meet. Nor
  // do bullets meet each other (no rule acts on it), which spares a spread of thousands
  // the pairs of its neighbours.
  engine::Physics::IgnoreLayerCollision(go->layer, engine::LayerMask::NameToLayer("Runner"));
  // Both rules go by layer, so they hold for whatever else is put on the Bullet layer, not just
  // for copies of this template.
  engine::Physics::IgnoreLayerCollision(go->layer, go->layer);
  return go;
}

// Stacks two labels of 100 units at +50 and -50, so they meet at the middle without overlapping
// and leave 10 units free at each end of the 220 high root. Each label shows its own object name
// until another text is set.
engine::GameObject* GameTemplates::BuildComboText() {
  engine::GameObject* go = engine::GameObject::CreateTemplate("ComboText");
  go->AddComponent<engine::RectTransform>()->Apply(engine::RectLayout::Centered({600.f, 220.f}));
  const char* names[] = {"PraiseText", "CountText"};
  for (int i = 0; i < 2; ++i) {
    engine::GameObject* label = engine::GameObject::Create(names[i], &go->transform());
    label->AddComponent<engine::RectTransform>()->Apply(
        engine::RectLayout::Centered({600.f, 100.f}, {0.f, i == 0 ? 50.f : -50.f}));
    auto* text = label->AddComponent<engine::Text>(names[i]);
    text->fontSize = i == 0 ? 72.f : 48.f;
    text->color = engine::Color::yellow;
    text->raycastTarget = false;
  }
  return go;
}

engine::GameObject* GameTemplates::BuildPunishmentText() {
  engine::GameObject* go = engine::GameObject::CreateTemplate("HitObstaclePunishmentText");
  auto* label = go->AddComponent<engine::TextMesh>("-1");
  label->fontSize = 40;
  label->color = engine::Color::red;
  return go;
}

// With an emission rate of zero the particles come from the burst alone, so burstCount is the
// whole size of the effect. A particle lives 0.6 seconds, longer than the 0.5 second duration, so
// the last ones are still visible when the duration ends.
engine::GameObject* GameTemplates::BuildEffect(const char* name, engine::Color color,
                                               int burstCount) {
  engine::GameObject* go = engine::GameObject::CreateTemplate(name);
  auto* particles = go->AddComponent<engine::ParticleSystem>();
  particles->duration = 0.5f;
  particles->burstCount = burstCount;
  particles->emissionRate = 0.f;
  particles->startLifetime = 0.6f;
  particles->startColor = color;
  return go;
}

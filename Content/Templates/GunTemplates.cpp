#include "Content/Templates/GunTemplates.h"

#include <algorithm>
#include <memory>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Scripts/Runner/Cannon.h"
#include "Scripts/Runner/Gun.h"

namespace {

engine::GameObject* Part(const std::string& name, engine::Transform& parent, engine::Vector3 position,
                         engine::Vector3 size, const std::shared_ptr<engine::Material>& material) {
  engine::GameObject* go = engine::GameObject::Create(name, &parent);
  go->transform().SetLocalPosition(position);
  go->transform().SetLocalScale(size);
  go->AddComponent<engine::MeshRenderer>(engine::Mesh::Primitive(engine::PrimitiveType::Cube))
      ->SetSharedMaterial(material);
  return go;
}

// Bright shots that warm from yellow towards orange with the model, to read against the
// grey track and the coloured boxes.
std::shared_ptr<engine::Material> BulletMaterial(const std::string& name, int level) {
  auto material = engine::Material::Shared(name);
  const float warmth = std::min(1.f, 0.1f * static_cast<float>(level - 1));
  material->SetColor(engine::Color(1.f, 0.95f - 0.45f * warmth, 0.35f - 0.25f * warmth, 1.f));
  return material;
}

Gun* BuildGun(int level, float openingLevel) {
  const std::string name = "Gun" + std::to_string(level);
  engine::GameObject* go = engine::GameObject::CreateTemplate(name);
  auto body = engine::Material::Shared(name + "Body");
  const float shade = 0.25f + 0.08f * static_cast<float>(level);
  body->SetColor(engine::Color(shade, shade * 0.8f, 0.3f, 1.f));
  auto accent = engine::Material::Shared(name + "Accent");
  accent->SetColor(engine::Color(0.9f, 0.75f, 0.2f, 1.f));

  // Longer and thicker barrels for the higher models.
  const float length = 1.2f + 0.15f * static_cast<float>(level);
  Part("Body", go->transform(), {0.f, 0.f, 0.f}, {0.6f, 0.5f, 0.9f}, body);
  Part("Barrel", go->transform(), {0.f, 0.1f, length * 0.5f}, {0.2f + 0.02f * static_cast<float>(level), 0.2f, length},
       body);
  engine::GameObject* firePoint = engine::GameObject::Create("FirePoint", &go->transform());
  firePoint->transform().SetLocalPosition({0.f, 0.1f, length + 0.1f});

  Gun* gun = go->AddComponent<Gun>();
  gun->level = level;
  gun->openingLevel = openingLevel;
  gun->firePoint = &firePoint->transform();
  // What three empty upgrade fields give, until a field says otherwise.
  gun->SetGunProperty(0.85f, 1.f, 20.f);
  gun->fireRateBoostValue = 2.f * static_cast<float>(level);
  gun->damageBoostValue = 1.5f * static_cast<float>(level);
  gun->fireRangeBoostValue = 5.f * static_cast<float>(level);
  gun->gunIcon = name + "Icon";
  gun->bulletMat = BulletMaterial(name + "Bullet", level);
  for (int pack = 0; pack < 2; ++pack) {
    engine::GameObject* holder = engine::GameObject::Create("AdditionPack" + std::to_string(pack + 1), &go->transform());
    const float side = pack == 0 ? -0.4f : 0.4f;
    for (int i = 0; i < 2; ++i) {
      Part("Addition", holder->transform(), {side, 0.3f * static_cast<float>(i), 0.2f}, {0.15f, 0.15f, 0.5f}, accent)
          ->SetActive(false);
    }
    gun->additionGunPackObjects.emplace_back(holder);
  }
  engine::GameObject* sight = Part("Sight", go->transform(), {0.f, 0.35f, 0.f}, {0.1f, 0.2f, 0.3f}, body);
  gun->removedGunObjects.emplace_back(sight);
  return gun;
}

}  // namespace

Cannon* GunTemplates::BuildCannon() {
  engine::GameObject* go = engine::GameObject::CreateTemplate("Cannon");
  auto body = engine::Material::Shared("CannonBody");
  body->SetColor(engine::Color(0.22f, 0.24f, 0.28f, 1.f));
  // A squat carriage and one short, wide barrel.
  Part("Carriage", go->transform(), {0.f, -0.1f, 0.f}, {0.9f, 0.4f, 1.f}, body);
  Part("Barrel", go->transform(), {0.f, 0.25f, 0.6f}, {0.45f, 0.45f, 1.2f}, body);
  engine::GameObject* firePoint = engine::GameObject::Create("FirePoint", &go->transform());
  firePoint->transform().SetLocalPosition({0.f, 0.25f, 1.3f});
  Cannon* cannon = go->AddComponent<Cannon>();
  cannon->firePoint = &firePoint->transform();
  cannon->bulletMat = BulletMaterial("CannonBullet", 1);
  cannon->SetGunProperty(0.85f, 1.f, 20.f);
  return cannon;
}

std::vector<engine::Ref<Gun>> GunTemplates::Build() {
  std::vector<engine::Ref<Gun>> guns;
  int level = 1;
  for (const float opening : kOpeningLevels) guns.emplace_back(BuildGun(level++, opening));
  return guns;
}

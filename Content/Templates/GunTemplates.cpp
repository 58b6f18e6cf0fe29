#include "Content/Templates/GunTemplates.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Scripts/Runner/Cannon.h"
#include "Scripts/Runner/Gun.h"

namespace {

const engine::Color kBodyColors[] = {
    {0.62f, 0.68f, 0.78f, 1.f}, {0.35f, 0.62f, 0.92f, 1.f}, {0.3f, 0.78f, 0.55f, 1.f}, {0.95f, 0.6f, 0.25f, 1.f},
    {0.9f, 0.35f, 0.4f, 1.f},   {0.65f, 0.45f, 0.9f, 1.f},  {0.2f, 0.8f, 0.85f, 1.f},  {0.95f, 0.95f, 0.97f, 1.f},
};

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

struct PackPart {
  const char* name = nullptr;
  engine::Vector3 position, size;
};

Gun* BuildGun(int level, float openingLevel) {
  const std::string name = "Gun" + std::to_string(level);
  engine::GameObject* go = engine::GameObject::CreateTemplate(name);
  // Light, distinct colours: the guns stand on the runner's dark carriage above a grey
  // track, and each model should read as a new one.
  const engine::Color paint = kBodyColors[static_cast<std::size_t>(level - 1) % std::size(kBodyColors)];
  auto body = engine::Material::Shared(name + "Body");
  body->SetColor(paint);
  auto barrel = engine::Material::Shared(name + "Barrel");
  barrel->SetColor(engine::Color(paint.r * 0.55f, paint.g * 0.55f, paint.b * 0.55f, 1.f));
  auto accent = engine::Material::Shared(name + "Accent");
  accent->SetColor(engine::Color(0.9f, 0.75f, 0.2f, 1.f));

  // Longer and thicker barrels for the higher models.
  const float length = 1.2f + 0.15f * static_cast<float>(level);
  Part("Body", go->transform(), {0.f, 0.f, 0.f}, {0.6f, 0.5f, 0.9f}, body);
  Part("Barrel", go->transform(), {0.f, 0.1f, length * 0.5f}, {0.2f + 0.02f * static_cast<float>(level), 0.2f, length},
       barrel);
  engine::GameObject* firePoint = engine::GameObject::Create("FirePoint", &go->transform());
  firePoint->transform().SetLocalPosition({0.f, 0.1f, length + 0.2f});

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
  // The first pack puts a rail and a scope where the plain sight was; the second, plates
  // along both sides and a muzzle. Their parts stand clear of the body in every view: from
  // behind the runner, and from the side on the upgrade display.
  const PackPart packs[2][3] = {
      {{"Rail", {0.f, 0.33f, 0.1f}, {0.14f, 0.16f, 0.8f}}, {"Scope", {0.f, 0.47f, 0.15f}, {0.2f, 0.2f, 0.5f}}},
      {{"SidePlateLeft", {-0.38f, 0.f, 0.05f}, {0.16f, 0.36f, 0.75f}},
       {"SidePlateRight", {0.38f, 0.f, 0.05f}, {0.16f, 0.36f, 0.75f}},
       {"Muzzle", {0.f, 0.1f, length}, {0.36f, 0.36f, 0.28f}}},
  };
  for (int pack = 0; pack < 2; ++pack) {
    engine::GameObject* holder = engine::GameObject::Create("AdditionPack" + std::to_string(pack + 1), &go->transform());
    for (const PackPart& part : packs[pack]) {
      if (part.name == nullptr) continue;
      Part(part.name, holder->transform(), part.position, part.size, accent)->SetActive(false);
    }
    gun->additionGunPackObjects.emplace_back(holder);
  }
  engine::GameObject* sight = Part("Sight", go->transform(), {0.f, 0.35f, 0.f}, {0.1f, 0.2f, 0.3f}, barrel);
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

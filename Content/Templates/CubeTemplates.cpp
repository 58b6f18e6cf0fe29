#include "Content/Templates/CubeTemplates.h"

#include <cmath>
#include <string>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/LayerMask.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Feedback.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/TextMesh.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Utils/CubeNumberTable.h"

namespace {

engine::Color FromHsv(float h, float s, float v) {
  const float i = std::floor(h * 6.f);
  const float f = h * 6.f - i;
  const float p = v * (1.f - s), q = v * (1.f - f * s), t = v * (1.f - (1.f - f) * s);
  switch (static_cast<int>(i) % 6) {
    case 0: return {v, t, p, 1.f};
    case 1: return {q, v, p, 1.f};
    case 2: return {p, v, t, 1.f};
    case 3: return {p, q, v, 1.f};
    case 4: return {t, p, v, 1.f};
    default: return {v, p, q, 1.f};
  }
}

// The faces a camera behind and above the field sees (top, near side, left and right): a label a
// little off each face, turned to lie in it. Labels draw over the cube, so the far face has none
// (it would show through the top one).
struct Face {
  engine::Vector3 offset, euler;
};
constexpr Face kFaces[] = {
    {{0.f, 0.51f, 0.f}, {90.f, 0.f, 0.f}},
    {{0.f, 0.f, -0.51f}, {0.f, 0.f, 0.f}},
    {{-0.51f, 0.f, 0.f}, {0.f, 90.f, 0.f}},
    {{0.51f, 0.f, 0.f}, {0.f, -90.f, 0.f}},
};

Cube* BuildCube(const std::string& name, engine::Color color, int level) {
  engine::GameObject* go = engine::GameObject::CreateTemplate(name);
  go->tag = "cube";
  go->layer = engine::LayerMask::NameToLayer("Cube");
  auto material = engine::Material::Shared(name);
  material->SetColor(engine::Material::kColor, color);
  material->SetColor(engine::Material::kOutlineColor, engine::Color(0.f, 0.f, 0.f, 1.f));
  go->AddComponent<engine::MeshRenderer>(engine::Mesh::Primitive(engine::PrimitiveType::Cube))
      ->SetSharedMaterial(material);
  go->AddComponent<engine::BoxCollider>(engine::Vector3::one * CubeTemplates::kCubeSize);
  auto* body = go->AddComponent<engine::Rigidbody>();
  // A shot flies at 45 units per second: swept, so it never tunnels through a wall.
  body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
  Cube* cube = go->AddComponent<Cube>();
  cube->level = level;
  cube->mergeAudio = go->AddComponent<engine::AudioSource>();
  return cube;
}

// The label's line height on a face of one unit: as large as the face allows, a glyph being
// about 0.6 of the line height wide, so that a four-character number still leaves a margin.
float LabelHeight(const std::string& text) {
  constexpr float kMaxHeight = 0.8f, kMaxWidth = 0.85f, kGlyphAspect = 0.6f;
  const float fit = kMaxWidth / (kGlyphAspect * static_cast<float>(text.empty() ? 1 : text.size()));
  return fit < kMaxHeight ? fit : kMaxHeight;
}

void AddLabels(engine::GameObject& cube, const std::string& text) {
  const float height = LabelHeight(text);
  for (const Face& face : kFaces) {
    engine::GameObject* label = engine::GameObject::Create("Number", &cube.transform());
    label->transform().SetLocalPosition(face.offset);
    label->transform().SetLocalEulerAngles(face.euler);
    auto* mesh = label->AddComponent<engine::TextMesh>(text);
    mesh->faceCamera = false;
    mesh->fontSize = 10;
    mesh->characterSize = height;
    mesh->color = engine::Color::white;
  }
}

}  // namespace

engine::Color CubeTemplates::LevelColor(int level) {
  // Golden-ratio steps round the colour wheel, darker every other level.
  const float hue = std::fmod(static_cast<float>(level - 1) * 0.618034f, 1.f);
  return FromHsv(hue, 0.75f, level % 2 == 0 ? 0.8f : 0.95f);
}

std::vector<engine::Ref<Cube>> CubeTemplates::BuildLevels() {
  std::vector<engine::Ref<Cube>> cubes;
  for (int level = 1; level <= CubeNumberTable::kLevelCount; ++level) {
    Cube* cube = BuildCube("Cube" + std::to_string(level), LevelColor(level), level);
    AddLabels(cube->gameObject(), CubeNumberTable::Label(level));
    cubes.emplace_back(cube);
  }
  return cubes;
}

Cube* CubeTemplates::BuildRainbow() {
  Cube* cube = BuildCube("RainbowCube", engine::Color(1.f, 0.5f, 0.9f, 1.f), 0);
  cube->isRainbowCube = true;
  AddLabels(cube->gameObject(), "?");
  return cube;
}

Cube* CubeTemplates::BuildBomb() {
  Cube* cube = BuildCube("BombCube", engine::Color(0.15f, 0.15f, 0.15f, 1.f), 0);
  cube->isBombCube = true;
  AddLabels(cube->gameObject(), "BOMB");
  engine::GameObject* effect = engine::GameObject::Create("BombEffect", &cube->transform());
  auto* particles = effect->AddComponent<engine::ParticleSystem>();
  particles->playOnAwake = false;
  particles->burstCount = 30;
  particles->emissionRate = 0.f;
  particles->startColor = engine::Color(1.f, 0.5f, 0.1f, 1.f);
  cube->bombEffect = particles;
  cube->bombFeedback = cube->gameObject().AddComponent<engine::Feedback>("BombShake");
  return cube;
}

#include "Content/Templates/GameTemplates.h"

#include <memory>

#include "Engine/Core/GameObject.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/TextMesh.h"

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
}

engine::GameObject* GameTemplates::BuildPunishmentText() {
  engine::GameObject* go = engine::GameObject::CreateTemplate("HitObstaclePunishmentText");
  auto* label = go->AddComponent<engine::TextMesh>("-1");
  label->fontSize = 40;
  label->color = engine::Color::red;
  return go;
}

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

#include "Content/Scenes/Level/RunnerTrackBuilder.h"

#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Content/Scenes/LevelData.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/LayerMask.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Scripts/Runner/RunObject.h"

namespace {

engine::Transform* Point(const char* name, engine::Transform& parent, engine::Vector3 local,
                         engine::Vector3 euler = {}) {
  engine::GameObject* go = engine::GameObject::Create(name, &parent);
  go->transform().SetLocalPosition(local);
  go->transform().SetLocalEulerAngles(euler);
  return &go->transform();
}

}  // namespace

void RunnerTrackBuilder::Build(LevelSceneParts& parts, const LevelData& data) {
  const float length = data.document.contains("trackLength") && data.document["trackLength"].is_number()
                           ? data.document["trackLength"].get<float>()
                           : 200.f;
  const float halfWidth = 4.f;
  engine::GameObject* root = engine::GameObject::Create("RunnerTrack");
  parts.runnerRoot = root;
  engine::Transform& r = root->transform();

  engine::GameObject* ground = engine::GameObject::Create("TrackGround", &r);
  ground->layer = engine::LayerMask::NameToLayer("Track");
  ground->transform().SetPosition({0.f, -0.5f, length * 0.5f - 10.f});
  ground->AddComponent<engine::BoxCollider>(engine::Vector3{2.f * halfWidth + 2.f, 1.f, length});
  engine::GameObject* mesh = engine::GameObject::Create("Mesh", &ground->transform());
  mesh->transform().SetLocalScale({2.f * halfWidth + 2.f, 1.f, length});
  auto material = engine::Material::Shared("Track");
  material->SetColor(engine::Color(0.55f, 0.55f, 0.6f, 1.f));
  mesh->AddComponent<engine::MeshRenderer>(engine::Mesh::Primitive(engine::PrimitiveType::Cube))->SetSharedMaterial(material);

  engine::GameObject* runner = engine::GameObject::Create("Runner", &r);
  runner->layer = engine::LayerMask::NameToLayer("Runner");
  runner->transform().SetPosition({0.f, 0.5f, 0.f});
  runner->AddComponent<engine::BoxCollider>(engine::Vector3{RunObject::kColliderWidthPerGun, 1.f, 1.5f});
  runner->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  RunObject* run = runner->AddComponent<RunObject>();
  run->limitPoint1 = Point("LimitPoint1", r, {halfWidth, 0.f, 0.f});
  run->limitPoint2 = Point("LimitPoint2", r, {-halfWidth, 0.f, 0.f});
  parts.runObject = run;
  parts.cameraPoint3 = Point("CameraPoint3", runner->transform(), {0.f, 8.f, -9.f}, {30.f, 0.f, 0.f});
  parts.cameraPoint4 = Point("CameraPoint4", r, {0.f, 14.f, length - 30.f}, {40.f, 0.f, 0.f});
  root->SetActive(false);
}

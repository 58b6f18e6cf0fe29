/*
 * Lays out the walled merge field, the launch point, the row of upgrade fields and the gun
 * display. All of them take their measures from one AreaSize, so a level that changes the field's
 * width or depth moves the walls, the launch limits and the aiming line together. Build reads that
 * size, creates the root and lets the helpers add children to it, storing in the parts what the
 * section controller needs later. The upgrade fields must come before the gun display, because the
 * GunManager is given pointers to them.
 */
#include "Content/Scenes/Level/MergeUpgradeAreaBuilder.h"

#include <string>

#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Content/Scenes/LevelData.h"
#include "Content/Templates/GameTemplates.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/LayerMask.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Upgrade/GunManager.h"
#include "Scripts/Upgrade/UpgradeField.h"

namespace {

using engine::Vector3;

struct AreaSize {
  float halfWidth = 5.f;   // the field's inner half width (x)
  float nearZ = -5.5f;     // its inner near edge, behind the launch line
  float farZ = 14.f;       // its inner far edge
  float wallHeight = 10.f; // walls and lid keep a bomb's throw inside
  float launchZ = -4.f;
  float fieldsZ = -9.f;    // the row of upgrade fields, in front of the merge field
  float fieldSpacing = 3.5f;
};

// A level may change only halfWidth and farZ; the other measures stay at their defaults. Each key
// may be left out, but a present one must be a number, since value() falls back only for a missing
// key.
AreaSize ReadSize(const LevelData& data) {
  AreaSize size;
  // The contains() test must come first, because reading a missing key from a const document is
  // not allowed. The conditional yields a temporary, which the const reference keeps alive until
  // the function returns.
  const auto& area = data.document.contains("mergeArea") ? data.document["mergeArea"] : nlohmann::json::object();
  if (!area.is_object()) return size;
  size.halfWidth = area.value("halfWidth", size.halfWidth);
  size.farZ = area.value("farZ", size.farZ);
  return size;
}

// The centre is a world position. The size goes to the collider and to a separate mesh child,
// never to the object's own scale, so other children such as a field's CubePoint are not
// stretched. Without a material the box is solid but invisible.
engine::GameObject* Box(const std::string& name, engine::Transform& parent, Vector3 centre, Vector3 size,
                        const char* layer, const std::shared_ptr<engine::Material>& material) {
  engine::GameObject* go = engine::GameObject::Create(name, &parent);
  go->transform().SetPosition(centre);
  go->layer = engine::LayerMask::NameToLayer(layer);
  go->AddComponent<engine::BoxCollider>(size);
  if (material) {
    auto* mesh = engine::GameObject::Create("Mesh", &go->transform());
    mesh->transform().SetLocalScale(size);
    mesh->AddComponent<engine::MeshRenderer>(engine::Mesh::Primitive(engine::PrimitiveType::Cube))
        ->SetSharedMaterial(material);
  }
  return go;
}

std::shared_ptr<engine::Material> Colored(const char* name, engine::Color color) {
  auto material = engine::Material::Shared(name);
  material->SetColor(color);
  return material;
}

void BuildEnclosure(engine::Transform& root, const AreaSize& s) {
  // With the defaults midZ is (-5.5 + 14) * 0.5 = 4.25 and lengthZ is 19.5.
  const float midZ = (s.nearZ + s.farZ) * 0.5f, lengthZ = s.farZ - s.nearZ;
  const float h = s.wallHeight;
  auto rim = Colored("MergeFieldRim", engine::Color(0.85f, 0.85f, 0.9f, 1.f));
  // Low visible rims; the invisible wall above them goes up to the lid.
  Box("WallLeft", root, {-s.halfWidth - 0.5f, h * 0.5f, midZ}, {1.f, h, lengthZ + 2.f}, "Default", nullptr);
  // Walls are 1 thick and centred half a unit outside the field, so their inner faces lie exactly
  // on its edge: with halfWidth 5 this one spans x 5 to 6. The 2 added to the length closes the
  // corners.
  Box("WallRight", root, {s.halfWidth + 0.5f, h * 0.5f, midZ}, {1.f, h, lengthZ + 2.f}, "Default", nullptr);
  Box("WallFar", root, {0.f, h * 0.5f, s.farZ + 0.5f}, {2.f * s.halfWidth + 2.f, h, 1.f}, "Default", nullptr);
  Box("WallNear", root, {0.f, h * 0.5f, s.nearZ - 0.5f}, {2.f * s.halfWidth + 2.f, h, 1.f}, "Default", nullptr);
  Box("Lid", root, {0.f, h + 0.5f, midZ}, {2.f * s.halfWidth + 2.f, 1.f, lengthZ + 2.f}, "Default", nullptr);
  // The rims lie inside the space of the invisible walls, x 5 to 5.3 with the defaults, so they do
  // not narrow the field. The near side gets none.
  for (const float x : {-s.halfWidth - 0.15f, s.halfWidth + 0.15f}) {
    Box("Rim", root, {x, 0.25f, midZ}, {0.3f, 0.5f, lengthZ}, "Default", rim);
  }
  Box("Rim", root, {0.f, 0.25f, s.farZ + 0.15f}, {2.f * s.halfWidth, 0.5f, 0.3f}, "Default", rim);

  // Covers exactly the inner area from y 0 to 3. Box makes a solid collider, so it is turned into
  // a trigger below; otherwise this volume would push the cubes out of the field.
  engine::GameObject* field = Box("MergeField", root, {0.f, 1.5f, midZ}, {2.f * s.halfWidth, 3.f, lengthZ}, "MergeField", nullptr);
  field->tag = "mergeField";
  field->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
}

void BuildLaunch(engine::Transform& root, const AreaSize& s, LevelSceneParts& parts) {
  engine::GameObject* spawn = engine::GameObject::Create("CubeSpawnPoint", &root);
  spawn->transform().SetPosition({0.f, 0.f, s.launchZ});
  parts.cubeSpawnPoint = &spawn->transform();
  // Stops 0.6 short of the side walls: 5 - 0.6 = 4.4, so the launch range is x -4.4 to 4.4. Point
  // 1 is the positive end and point 2 the negative one, which holds only while halfWidth is above
  // 0.6.
  const float limit = s.halfWidth - 0.6f;
  engine::GameObject* limit1 = engine::GameObject::Create("CubeLimitPoint1", &root);
  limit1->transform().SetPosition({limit, 0.f, s.launchZ});
  engine::GameObject* limit2 = engine::GameObject::Create("CubeLimitPoint2", &root);
  limit2->transform().SetPosition({-limit, 0.f, s.launchZ});
  parts.cubeLimitPoint1 = &limit1->transform();
  parts.cubeLimitPoint2 = &limit2->transform();

  // The aiming line runs from the launch point to the far wall.
  const float length = s.farZ - s.launchZ;
  engine::GameObject* line = engine::GameObject::Create("GoLine", &spawn->transform());
  // With the defaults the length is 14 - (-4) = 18 and the local centre is 9, so the line covers z
  // -4 to 14. Being a child of the spawn point, it follows when that point moves.
  line->transform().SetLocalPosition({0.f, 0.02f, length * 0.5f});
  line->transform().SetLocalScale({0.08f, 0.02f, length});
  line->AddComponent<engine::MeshRenderer>(engine::Mesh::Primitive(engine::PrimitiveType::Cube))
      ->SetSharedMaterial(Colored("GoLine", engine::Color(1.f, 1.f, 1.f, 0.6f)));
  line->SetActive(false);
  parts.goLine = line;
}

// The pad is 2.5 wide, so with a spacing of 3.5 there is a gap of 1 between neighbours. Its
// collider stays solid, unlike the merge field's.
UpgradeField* BuildUpgradeField(const char* name, engine::Transform& root, float x, const AreaSize& s,
                                UpgradeField::UpgradeType type, engine::Color color) {
  engine::GameObject* go = Box(name, root, {x, 0.1f, s.fieldsZ}, {2.5f, 0.2f, 2.5f}, "UpgradeField",
                               Colored(name, color));
  go->tag = "upgradeField";
  auto* field = go->AddComponent<UpgradeField>();
  field->upgradeType = type;
  engine::GameObject* point = engine::GameObject::Create("CubePoint", &go->transform());
  // Set in world space, so x and the row's z are given again although the point is a child of the
  // pad.
  point->transform().SetPosition({x, 1.5f, s.fieldsZ});
  field->cubePoint = &point->transform();
  return field;
}

void BuildGunDisplay(engine::Transform& root, const AreaSize& s, LevelSceneParts& parts, UpgradeField* rate,
                     UpgradeField* damage, UpgradeField* range) {
  const GameTemplates& templates = GameTemplates::Get();
  engine::GameObject* holder = engine::GameObject::Create("GunManager", &root);
  GunManager* guns = holder->AddComponent<GunManager>();
  guns->gunPrefabs = templates.guns;
  guns->fireRateUpgradeField = rate;
  guns->damageUpgradeField = damage;
  guns->fireRangeUpgradeField = range;
  engine::GameObject* point = engine::GameObject::Create("GunPoint", &holder->transform());
  point->transform().SetPosition({0.f, 1.6f, s.fieldsZ - 3.5f});
  guns->gunPoint = &point->transform();
  // Without gun templates no gun is made and gun1 is left as it was; the fields and the gun point
  // are still wired. Otherwise the first template is the one on display.
  if (!templates.guns.empty()) {
    engine::GameObject* gun = engine::Instantiate(&templates.guns.front()->gameObject(), &holder->transform());
    gun->transform().SetPosition(point->transform().position());
    gun->transform().SetRotation(engine::Quaternion::Euler(0.f, 90.f, 90.f));
    guns->gun1 = gun->GetComponent<Gun>();
  }
  // Woken by the section controller when the upgrade section begins.
  holder->SetActive(false);
  parts.gunManager = guns;
}

}  // namespace

void MergeUpgradeAreaBuilder::Build(LevelSceneParts& parts, const LevelData& data) {
  const AreaSize s = ReadSize(data);
  engine::GameObject* root = engine::GameObject::Create("MergeUpgradeArea");
  parts.mergeUpgradeRoot = root;
  engine::Transform& r = root->transform();

  // Only as far as the sections need: beyond it the pointer points at the sky.
  Box("Ground", r, {0.f, -0.5f, 0.5f}, {24.f, 1.f, 33.f}, "Ground", Colored("Ground", engine::Color(0.35f, 0.6f, 0.95f, 1.f)));
  // The enclosure follows the level's size, but the ground made above is fixed at x -12 to 12 and
  // z -16 to 17, so halfWidth and farZ have to stay within that for the field to rest on it.
  BuildEnclosure(r, s);
  BuildLaunch(r, s, parts);

  UpgradeField* rate = BuildUpgradeField("FireRateField", r, -s.fieldSpacing, s, UpgradeField::UpgradeType::FireRate,
                                         engine::Color(0.95f, 0.55f, 0.2f, 1.f));
  UpgradeField* damage = BuildUpgradeField("DamageField", r, 0.f, s, UpgradeField::UpgradeType::Damage,
                                           engine::Color(0.9f, 0.25f, 0.3f, 1.f));
  UpgradeField* range = BuildUpgradeField("FireRangeField", r, s.fieldSpacing, s, UpgradeField::UpgradeType::FireRange,
                                          engine::Color(0.3f, 0.8f, 0.4f, 1.f));

  engine::GameObject* camera = engine::GameObject::Create("CameraPoint2", &r);
  // Sees the whole merge field, the fields and the gun display below them.
  camera->transform().SetPosition({0.f, 17.f, -17.5f});
  camera->transform().SetEulerAngles({55.f, 0.f, 0.f});
  parts.cameraPoint2 = &camera->transform();

  // The three fields have the same type, so the compiler does not notice a changed order: it must
  // stay rate, damage, range.
  BuildGunDisplay(r, s, parts, rate, damage, range);
}

/*
 * Assembles the track's templates from primitives, colliders and labels: boxes, obstacles, men,
 * speed rays, bullet shooters, gates and two kinds of UI display. Get() returns the engine's
 * single instance and on first use runs Build(), which calls one builder per template. The
 * builders share a few small helpers that create a child, a painted shape, a collider or a label,
 * and they hand the finished parts to the script component through its fields. The held box must
 * be built before the obstacle and the man, because both store a pointer to it. Ground-standing
 * templates have their origin at floor level, so a part's centre is raised by half its height.
 */
#include "Content/Templates/TrackTemplates.h"

#include <memory>
#include <span>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/LayerMask.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Animator.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/SkinnedMeshRenderer.h"
#include "Engine/Render/TextMesh.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/UI.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Gates/Gate.h"
#include "Scripts/Runner/BulletShooter.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Track/CubeUpPanel.h"
#include "Scripts/Track/Man.h"
#include "Scripts/Track/Obstacle.h"
#include "Scripts/Track/SpeedChangerRay.h"

namespace {

const engine::Color kBoxShell(0.95f, 0.75f, 0.25f, 1.f);
const engine::Color kFinalShell(0.35f, 0.55f, 0.95f, 1.f);
const engine::Color kObstacle(0.85f, 0.3f, 0.3f, 1.f);
const engine::Color kSpiral(0.95f, 0.9f, 0.85f, 1.f);
const engine::Color kMan(0.95f, 0.6f, 0.35f, 1.f);
const engine::Color kDeadMan(0.35f, 0.35f, 0.35f, 1.f);
const engine::Color kGreenRay(0.2f, 0.9f, 0.35f, 0.7f);
const engine::Color kRedRay(0.95f, 0.2f, 0.2f, 0.7f);
const engine::Color kShooter(0.55f, 0.3f, 0.85f, 1.f);
const engine::Color kGatePositive(0.2f, 0.55f, 1.f, 0.55f);
const engine::Color kGateNegative(1.f, 0.25f, 0.25f, 0.55f);
const engine::Color kGateFrame(0.92f, 0.92f, 0.95f, 1.f);
const engine::Color kGateIcon(1.f, 1.f, 1.f, 1.f);
const engine::Color kBrick(0.7f, 0.45f, 0.3f, 1.f);
const engine::Color kBrickDark(0.6f, 0.37f, 0.25f, 1.f);


// A shell over the box's cube: drawn by a child, since the box resets the shell's own scale.
engine::GameObject* Shell(const char* name, const std::string& paint, engine::Color color, float size) {
  // The root stays unscaled and carries no mesh, so resetting its scale leaves the size alone;
  // only the child holds it.
  engine::GameObject* shell = engine::GameObject::CreateTemplate(name);
  TrackTemplates::Shape(shell->transform(), "Mesh", engine::PrimitiveType::Cube, {}, engine::Vector3::one * size, paint, color);
  return shell;
}

// The broken shell: eight loose pieces the box blows apart.
engine::GameObject* Chunks(const char* name, const std::string& paint, engine::Color color, float size) {
  engine::GameObject* broken = engine::GameObject::CreateTemplate(name);
  // Each bit of i picks a side on one axis, so the eight values give the eight corners: i = 5
  // (binary 101) lies at +h, -h, +h. For a shell of 1.68, h is 0.42 and a chunk's edge about 0.81,
  // which leaves a gap of about 0.03 between neighbours, so they do not start out overlapping.
  const float h = size * 0.25f;
  for (int i = 0; i < 8; ++i) {
    const engine::Vector3 at{(i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h};
    engine::GameObject* chunk =
        TrackTemplates::Shape(broken->transform(), "Chunk" + std::to_string(i), engine::PrimitiveType::Cube, at,
              engine::Vector3::one * (size * 0.48f), paint, color);
    chunk->AddComponent<engine::BoxCollider>(engine::Vector3::one);
    // Kinematic bodies ignore gravity and forces, so the pieces keep the shape of the shell until
    // something releases them.
    chunk->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  }
  return broken;
}

}  // namespace

// The material is shared by name, and each call sets its colour again. Two calls with one name and
// different colours would repaint everything that already wears it, so a name must stay tied to
// one colour.
std::shared_ptr<engine::Material> TrackTemplates::Paint(const std::string& name, engine::Color color) {
  auto material = engine::Material::Shared(name);
  material->SetColor(color);
  return material;
}

engine::GameObject* TrackTemplates::Child(engine::Transform& parent, const std::string& name, engine::Vector3 local) {
  engine::GameObject* go = engine::GameObject::Create(name, &parent);
  go->transform().SetLocalPosition(local);
  return go;
}

// A drawn primitive of `scale` under `parent`, painted with the shared material `paint`.
engine::GameObject* TrackTemplates::Shape(engine::Transform& parent, const std::string& name, engine::PrimitiveType type,
                          engine::Vector3 local, engine::Vector3 scale, const std::string& paint,
                          engine::Color color) {
  engine::GameObject* go = Child(parent, name, local);
  go->transform().SetLocalScale(scale);
  // The mesh is a stock primitive, and the size comes from the transform alone. A unit BoxCollider
  // added to a cube shape is therefore scaled along with it and fits what is drawn.
  go->AddComponent<engine::MeshRenderer>(engine::Mesh::Primitive(type))->SetSharedMaterial(Paint(paint, color));
  return go;
}

engine::BoxCollider* TrackTemplates::Box(engine::GameObject& go, engine::Vector3 size, engine::Vector3 center) {
  auto* box = go.AddComponent<engine::BoxCollider>(size);
  box->SetCenter(center);
  return box;
}

// The label starts as "0" and sits on a child of its own, so it can be moved or hidden apart from
// the parent's model.
engine::TextMesh* TrackTemplates::Label(engine::Transform& parent, const char* name, engine::Vector3 local, float height) {
  auto* text = Child(parent, name, local)->AddComponent<engine::TextMesh>("0");
  // A line of `height` world units, as the cubes' labels are sized.
  text->fontSize = 10;
  text->characterSize = height;
  text->color = engine::Color::white;
  return text;
}

// The system is registered before it is built, so a nested Get() during Build() gets this same
// instance, though with some fields still unset.
TrackTemplates& TrackTemplates::Get() {
  engine::Engine& eng = engine::Engine::Current();
  if (TrackTemplates* existing = eng.GetSystem<TrackTemplates>()) return *existing;
  TrackTemplates* templates = eng.AddSystem(std::make_unique<TrackTemplates>());
  templates->Build();
  return *templates;
}

void TrackTemplates::Build() {
  cubeUp3Stars = BuildStarDisplay(3);
  cubeUp4Stars = BuildStarDisplay(4);
  closedBoxBar = BuildBar("ClosedBoxBar", kBoxShell);
  wallBar = BuildBar("WallBar", kBrick);
  cubeBox = BuildCubeBox("CubeSpawner");
  heldCubeBox = BuildCubeBox("HeldCubeSpawner");
  // The obstacle and the man share one held box template, so a change made to heldCubeBox reaches
  // what both of them copy.
  obstacle = BuildObstacle(heldCubeBox.get());
  man = BuildMan(heldCubeBox.get());
  greenRay = BuildSpeedRay(true);
  redRay = BuildSpeedRay(false);
  bulletShooter = BuildBulletShooter();
  gate = BuildGate(0);
  walledGate = BuildGate(12);
}

// Lays the stars in a row centred on the root. Any count other than 4 takes the three-star name.
engine::GameObject* TrackTemplates::BuildStarDisplay(int stars) {
  constexpr float kStar = 70.f;
  engine::GameObject* display = engine::GameObject::CreateTemplate(stars == 4 ? "CubeUp4StarObj" : "CubeUp3StarObj");
  display->AddComponent<engine::RectTransform>()->Apply(engine::RectLayout::Centered({kStar * stars, kStar}));
  auto* panel = display->AddComponent<CubeUpPanel>();
  for (int i = 0; i < stars; ++i) {
    // The offset centres the row for odd and even counts alike: three stars stand at -70, 0 and
    // 70, four at -105, -35, 35 and 105.
    const float x = (static_cast<float>(i) - 0.5f * static_cast<float>(stars - 1)) * kStar;
    engine::GameObject* slot = engine::GameObject::Create("Star" + std::to_string(i), &display->transform());
    slot->AddComponent<engine::RectTransform>()->Apply(engine::RectLayout::Centered({kStar * 0.85f, kStar * 0.85f}, {x, 0.f}));
    auto* back = slot->AddComponent<engine::Image>();
    back->color = engine::Color(0.15f, 0.15f, 0.2f, 0.8f);
    back->raycastTarget = false;
    engine::GameObject* fillObj = engine::GameObject::Create("Fill", &slot->transform());
    fillObj->AddComponent<engine::RectTransform>()->Apply(engine::RectLayout::Stretch());
    auto* fill = fillObj->AddComponent<engine::Image>();
    fill->color = engine::Color::yellow;
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Vertical;
    fill->raycastTarget = false;
    // Each star starts empty over its dark back. Fills are appended in the order of i, so an index
    // in starFillImageList is also the star's place in the row, lowest x first.
    fill->SetFillAmount(0.f);
    panel->starFillImageList.emplace_back(fill);
  }
  return display;
}

engine::GameObject* TrackTemplates::BuildBar(const char* name, engine::Color fill) {
  engine::GameObject* bar = engine::GameObject::CreateTemplate(name);
  bar->AddComponent<engine::RectTransform>()->Apply(engine::RectLayout::Centered({220.f, 34.f}));
  engine::Slider* slider = engine::UI::CreateSlider(bar->transform(), "Slider", 0.f, 1.f, 1.f, engine::RectLayout::Stretch());
  // The colour can only go on the Image of the slider's fill rect. If either is absent, the bar is
  // still returned, with the slider's own colours.
  if (slider->fillRect) {
    if (auto* image = slider->fillRect->gameObject().GetComponent<engine::Image>()) image->color = fill;
  }
  // The bar only displays a value; the player must not be able to drag it.
  slider->interactable = false;
  return bar;
}

// Makes a trigger box of 1.6 units together with its closed and broken shells, in a normal and a
// final size. The shells are templates of their own, and each call builds a fresh set, so the two
// box templates do not share shell objects, only their materials.
CubeSpawner* TrackTemplates::BuildCubeBox(const char* name) {
  constexpr float kSize = 1.6f;
  engine::GameObject* box = engine::GameObject::CreateTemplate(name);
  box->tag = "cubeSpawner";
  box->layer = engine::LayerMask::NameToLayer("Obstacle");
  box->AddComponent<engine::BoxCollider>(engine::Vector3::one * kSize)->SetIsTrigger(true);
  // The box's own model is hidden when it starts; it sizes the displays above it.
  box->AddComponent<engine::MeshRenderer>(engine::Mesh::Primitive(engine::PrimitiveType::Cube));
  auto* spawner = box->AddComponent<CubeSpawner>();
  spawner->closedBoxPoint = &Child(box->transform(), "ClosedBoxPoint")->transform();
  // The factor 1.05 makes the shell 1.68 wide, 0.04 beyond the 1.6 box on each side, so the two
  // surfaces do not coincide and flicker.
  spawner->closedBoxPrefab = Shell("ClosedBox", "BoxShell", kBoxShell, kSize * 1.05f);
  spawner->closedBoxFracturedPrefab = Chunks("ClosedBoxFractured", "BoxShell", kBoxShell, kSize * 1.05f);
  spawner->closedBoxFinalPrefab = Shell("ClosedBoxFinal", "FinalShell", kFinalShell, 2.6f);
  spawner->closedBoxFracturedFinalPrefab = Chunks("ClosedBoxFracturedFinal", "FinalShell", kFinalShell, 2.6f);
  spawner->finalValueText = Label(box->transform(), "FinalValueText", {0.f, 1.8f, 0.f}, 0.7f);
  // Label() starts every text as "0"; cleared here, the box shows no number until one is written.
  spawner->finalValueText->text.clear();
  return spawner;
}

// Unlike the box, the obstacle keeps a solid collider. It matches the drawn block: 2 high and
// centred at 1, it reaches from the floor to 2.
Obstacle* TrackTemplates::BuildObstacle(CubeSpawner* held) {
  engine::GameObject* go = engine::GameObject::CreateTemplate("Obstacle");
  go->tag = "obstacle";
  go->layer = engine::LayerMask::NameToLayer("Obstacle");
  Box(*go, engine::Vector3{2.4f, 2.f, 1.f}, engine::Vector3{0.f, 1.f, 0.f});
  engine::Transform& t = go->transform();
  Shape(t, "Block", engine::PrimitiveType::Cube, {0.f, 1.f, 0.f}, {2.4f, 2.f, 1.f}, "Obstacle", kObstacle);
  auto* obstacle = go->AddComponent<Obstacle>();
  engine::GameObject* spiral = Shape(t, "Spiral", engine::PrimitiveType::Cylinder, {0.f, 2.15f, 0.f},
                                     {0.6f, 0.15f, 0.6f}, "Spiral", kSpiral);
  obstacle->spiralTr = &spiral->transform();
  obstacle->spiralLastPoint = &Child(t, "SpiralLastPoint", {0.f, 0.4f, 0.f})->transform();
  // A held box of 1.6 centred at 3.2 has its underside at 2.4, above the block's top at 2.
  obstacle->cubePoint = &Child(t, "CubePoint", {0.f, 3.2f, 0.f})->transform();
  // At 0.8, half the box's edge, a dropped box rests on the floor. Two units towards -z put it in
  // front of the block, whose face is at -0.5.
  obstacle->dropPoint = &Child(t, "DropPoint", {0.f, 0.8f, -2.f})->transform();
  // The block's face is at -0.5; the extra 0.05 keeps the number from being buried in it.
  obstacle->valueText = Label(t, "ValueText", {0.f, 1.1f, -0.55f}, 0.7f);
  obstacle->cubeSpawnerPrefab = held;
  return obstacle;
}

// The root carries the collider, the tag and the script, while the body is a scaled child that
// also holds the animator. Points and labels hang on the root, so the body's scale does not
// distort them.
Man* TrackTemplates::BuildMan(CubeSpawner* held) {
  engine::GameObject* go = engine::GameObject::CreateTemplate("Man");
  go->tag = "man";
  go->layer = engine::LayerMask::NameToLayer("Obstacle");
  Box(*go, engine::Vector3{1.f, 2.f, 0.8f}, engine::Vector3{0.f, 1.f, 0.f});
  engine::Transform& t = go->transform();
  engine::GameObject* body = Child(t, "Body", {0.f, 1.f, 0.f});
  body->transform().SetLocalScale({0.8f, 1.f, 0.8f});
  body->AddComponent<engine::SkinnedMeshRenderer>(engine::Mesh::Primitive(engine::PrimitiveType::Capsule))
      ->SetSharedMaterial(Paint("Man", kMan));
  // The controller's parameters: the figure holds a box, then falls when he dies.
  auto* animator = body->AddComponent<engine::Animator>();
  animator->SetBool("HoldCube", false);
  animator->SetBool("Die", false);
  auto* man = go->AddComponent<Man>();
  man->animator = animator;
  // A box of 1.6 centred here reaches from -1.7 to -0.1 in z, well ahead of the man's collider,
  // whose front is at -0.4. What comes along +z at that height meets the box first.
  man->cubePoint = &Child(t, "CubePoint", {0.f, 1.3f, -0.9f})->transform();
  man->valueText = Label(t, "ValueText", {0.f, 2.6f, 0.f}, 0.7f);
  // The material is only prepared here; the body itself wears "Man".
  man->deadMat = Paint("DeadMan", kDeadMan);
  man->cubeSpawnerPrefab = held;
  return man;
}

// The script sits on the root, while the tag, the mesh and the trigger sit together on the strip,
// because a trigger contact reports the object that owns the collider.
SpeedChangerRay* TrackTemplates::BuildSpeedRay(bool green) {
  engine::GameObject* go = engine::GameObject::CreateTemplate(green ? "GreenRay" : "RedRay");
  auto* ray = go->AddComponent<SpeedChangerRay>();
  // The strip carries the tag the runner reads, and the material whose texture scrolls.
  engine::GameObject* strip = Shape(go->transform(), "Ray", engine::PrimitiveType::Cube, {0.f, 0.02f, 0.f},
                                    {3.f, 0.04f, 8.f}, green ? "GreenRay" : "RedRay", green ? kGreenRay : kRedRay);
  strip->tag = green ? SpeedChangerRay::kGreenRayTag : SpeedChangerRay::kRedRayTag;
  // The unit collider takes the strip's scale and becomes 3 by 0.04 by 8, lying right on the
  // floor. A collider that ends higher than 0.04 above the floor passes over without touching it.
  strip->AddComponent<engine::BoxCollider>(engine::Vector3::one)->SetIsTrigger(true);
  ray->rayObj = strip;
  return ray;
}

BulletShooter* TrackTemplates::BuildBulletShooter() {
  engine::GameObject* go = engine::GameObject::CreateTemplate("BulletShooter");
  go->tag = "bulletShooter";
  go->layer = engine::LayerMask::NameToLayer("Obstacle");
  auto* box = Box(*go, engine::Vector3{1.6f, 1.6f, 1.f}, engine::Vector3{0.f, 0.8f, 0.f});
  box->SetIsTrigger(true);
  engine::Transform& t = go->transform();
  Shape(t, "Body", engine::PrimitiveType::Cube, {0.f, 0.8f, 0.f}, {1.6f, 1.6f, 1.f}, "BulletShooter", kShooter);
  auto* shooter = go->AddComponent<BulletShooter>();
  shooter->boxCollider = box;
  // The trigger's far face is at z 0.5, so the ports lie 0.2 beyond it. A bullet 0.25 across that
  // starts there clears the trigger by about 0.075 and does not start inside it.
  engine::GameObject* ports = Child(t, "Ports", {0.f, 0.5f, 0.7f});
  // A fan of three: the caught bullet leaves straight on, two new ones to the sides.
  const float yaw[] = {0.f, -25.f, 25.f};
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* port = Child(ports->transform(), "Port" + std::to_string(i));
    port->transform().SetLocalEulerAngles({0.f, yaw[i], 0.f});
  }
  shooter->porstTr = &ports->transform();
  return shooter;
}

// Builds a plain gate for zero bricks and a walled one for any positive count. Both share the
// frame, the panels, the labels and the icons; the wall adds its bricks, its settings and a deeper
// trigger.
Gate* TrackTemplates::BuildGate(int wallBricks) {
  constexpr float kWidth = kGateWidth;
  constexpr float kHeight = 3.f;
  constexpr float kPost = 0.2f;
  // In front of the panel, where the labels and icons are read.
  constexpr float kFace = -0.1f;
  // The wall stands just before the frame and reaches up to the labels.
  constexpr int kBricksPerRow = 4;
  constexpr float kBrickHeight = 0.4f;
  constexpr float kWallZ = -0.45f;
  constexpr float kBrickDepth = 0.3f;
  engine::GameObject* go = engine::GameObject::CreateTemplate(wallBricks > 0 ? "WalledGate" : "Gate");
  go->tag = "gate";
  go->layer = engine::LayerMask::NameToLayer("Gate");
  // A walled gate is met at the wall's face: shots stop there and the runner is pushed back
  // there, not inside the bricks.
  const float front = wallBricks > 0 ? kWallZ - kBrickDepth * 0.5f : -0.1f;
  // The trigger runs from `front` to 0.1 behind the gate's middle. Without a wall that is -0.1 to
  // 0.1, 0.2 deep around zero. With one, front is -0.45 - 0.15 = -0.6, so the box is 0.7 deep and
  // centred at -0.25. Moving the wall or changing the brick depth moves the trigger with it.
  Box(*go, engine::Vector3{kWidth, kHeight, 0.1f - front}, engine::Vector3{0.f, kHeight * 0.5f, (0.1f + front) * 0.5f})
      ->SetIsTrigger(true);
  engine::Transform& t = go->transform();
  auto* gate = go->AddComponent<Gate>();
  // The frame: two posts and a beam; side by side, two gates share the middle post's place.
  for (const float side : {-1.f, 1.f}) {
    Shape(t, side < 0.f ? "PostLeft" : "PostRight", engine::PrimitiveType::Cube,
          {side * (kWidth - kPost) * 0.5f, (kHeight + kPost) * 0.5f, 0.f}, {kPost, kHeight + kPost, kPost}, "GateFrame",
          kGateFrame);
  }
  Shape(t, "Beam", engine::PrimitiveType::Cube, {0.f, kHeight + kPost * 0.5f, 0.f}, {kWidth, kPost, kPost}, "GateFrame",
        kGateFrame);
  // The panel fills the opening exactly: two post widths are taken off, and its height ends where
  // the beam begins. Both panels occupy the same space, and neither is switched off here.
  const engine::Vector3 panel{kWidth - 2.f * kPost, kHeight, 0.05f};
  gate->gateObjPositive = Shape(t, "Positive", engine::PrimitiveType::Cube, {0.f, kHeight * 0.5f, 0.f}, panel,
                                "GatePositive", kGatePositive);
  gate->gateObjNegative = Shape(t, "Negative", engine::PrimitiveType::Cube, {0.f, kHeight * 0.5f, 0.f}, panel,
                                "GateNegative", kGateNegative);
  gate->gateTypeText = Label(t, "GateTypeText", {0.f, 2.55f, kFace}, 0.45f);
  gate->valueText = Label(t, "ValueText", {0.f, 1.8f, kFace}, 0.8f);
  // The icons where a value gate shows its number: a plus for another gun, a fan of barrels
  // turned as the bullets of the pattern leave (three times wider, to be read from afar).
  engine::GameObject* plus = Child(t, "GunPlusIcon", {0.f, 1.75f, kFace});
  Shape(plus->transform(), "Across", engine::PrimitiveType::Cube, {}, {0.9f, 0.26f, 0.05f}, "GateIcon", kGateIcon);
  Shape(plus->transform(), "Up", engine::PrimitiveType::Cube, {}, {0.26f, 0.9f, 0.05f}, "GateIcon", kGateIcon);
  gate->gunPlusIcon = plus;
  // Each row pairs a pattern with the address of the gate field that receives its icon, so one
  // loop can fill all three.
  const struct {
    const char* name;
    Gun::ShootType pattern;
    engine::Ref<engine::GameObject>* icon;
  } spreads[] = {
      {"DoubleShootIcon", Gun::ShootType::doubleShoot, &gate->doubleShootIcon},
      {"TripleShootIcon", Gun::ShootType::tripleShoot, &gate->tripleShootIcon},
      {"PentaShootIcon", Gun::ShootType::pentaShoot, &gate->pentaShootIcon},
  };
  for (const auto& spread : spreads) {
    engine::GameObject* icon = Child(t, spread.name, {0.f, 1.35f, kFace});
    // The barrels come from the gun's own angles, so their number and order follow the pattern
    // without a second table here.
    const std::span<const float> yaws = Gun::SpreadAngles(spread.pattern);
    for (std::size_t b = 0; b < yaws.size(); ++b) {
      // Each barrel turns about the icon's foot; a bullet turned towards +x leans right.
      engine::GameObject* pivot = Child(icon->transform(), "Barrel" + std::to_string(b));
      // The minus sign is needed because a positive turn about z leans an upright bar towards -x.
      // A bullet yaw of 10, for instance, becomes -30, and the barrel's tip, 0.8 from the foot,
      // moves 0.4 towards +x.
      pivot->transform().SetLocalEulerAngles({0.f, 0.f, -3.f * yaws[b]});
      Shape(pivot->transform(), "Mesh", engine::PrimitiveType::Cube, {0.f, 0.4f, 0.f}, {0.16f, 0.8f, 0.05f}, "GateIcon",
            kGateIcon);
    }
    *spread.icon = icon;
  }
  if (wallBricks > 0) {
    gate->hasWall = true;
    gate->wallStartRatio = 0.5f;
    engine::GameObject* wall = Child(t, "Wall", {0.f, 0.f, kWallZ});
    wall->SetActive(false);  // the gate shows it
    // Four columns share the width less a margin of 0.05 at each end. Their centres lie at -1.5,
    // -0.5, 0.5 and 1.5 brick widths.
    const float brickWidth = (kWidth - 0.1f) / static_cast<float>(kBricksPerRow);
    for (int i = 0; i < wallBricks; ++i) {
      const float x = (static_cast<float>(i % kBricksPerRow) - 0.5f * (kBricksPerRow - 1)) * brickWidth;
      // The top row first: the wall comes down from the top as it weakens.
      const int row = (wallBricks - 1 - i) / kBricksPerRow;
      // With 12 bricks, 0 to 3 fall in row 2 at height 1.0, 4 to 7 in row 1 at 0.6, and 8 to 11 in
      // row 0 at 0.2. If the count is no multiple of four, the top row is the short one, so no
      // brick hangs over a hole.
      const float y = kBrickHeight * (0.5f + static_cast<float>(row));
      engine::GameObject* brick = Shape(wall->transform(), "Brick" + std::to_string(i), engine::PrimitiveType::Cube,
                                        {x, y, 0.f}, {brickWidth - 0.06f, kBrickHeight - 0.05f, kBrickDepth},
                                        (row + i) % 2 ? "Brick" : "BrickDark", (row + i) % 2 ? kBrick : kBrickDark);
      brick->AddComponent<engine::BoxCollider>(engine::Vector3::one);
      // A body per brick lets each one fall alone; kinematic, it holds its place in the wall until
      // then.
      brick->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
      // The order of this list is the order of removal from the top down, so bricks must be
      // appended as the loop makes them.
      gate->fallBricks.emplace_back(brick);
    }
    gate->wallObj = wall;
    // The point is a child of the gate and not of the wall, which starts inactive, so it does not
    // switch off with it. At 3.7 it clears the beam's top at 3.2.
    gate->wallBarPoint = &Child(t, "WallBarPoint", {0.f, kHeight + 0.7f, kWallZ})->transform();
  }
  return gate;
}

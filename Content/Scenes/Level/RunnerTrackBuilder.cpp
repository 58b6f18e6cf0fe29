/*
 * Builds the runner area under one inactive root and records the root, the runner and two camera
 * points in the level's parts. The runner is made first, because the camera points hang on it and
 * the final section takes it by reference. Each track piece is then copied from its template by
 * PlacePiece, which returns the copy, though Build has no use for it. The finish line, the end of
 * the floor and the start of the final section all derive from finishZ, so moving that one value
 * moves them together.
 */
#include "Content/Scenes/Level/RunnerTrackBuilder.h"

#include "Content/Scenes/Level/FinalSectionBuilder.h"
#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Content/Scenes/LevelData.h"
#include "Content/Templates/TrackTemplates.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/LayerMask.h"
#include "Engine/Physics/Rigidbody.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Gates/Gate.h"
#include "Scripts/Runner/BulletShooter.h"
#include "Scripts/Runner/RunObject.h"
#include "Scripts/Track/Man.h"
#include "Scripts/Track/Obstacle.h"
#include "Scripts/Track/SpeedChangerRay.h"

namespace {

// The runner's x stays inside these, so two guns side by side never leave the floor.
constexpr float kLimitX = 3.f;
// Also sets the runner's y: half of it lifts the centre to 0.5, which puts the bottom of the
// trigger at floor level.
constexpr float kRunnerHeight = 1.f;
// Floor behind the start at z 0. The furthest camera point trails the runner by 11, so 15 keeps
// floor beneath it even at the start.
constexpr float kFloorBehind = 15.f;
// Lift of a cube box above the floor; the other kinds of piece are placed at y 0.
constexpr float kBoxHeight = 0.8f;
const engine::Color kFloor(0.55f, 0.57f, 0.62f, 1.f);
const engine::Color kRunnerBody(0.2f, 0.22f, 0.3f, 1.f);
const engine::Color kFinishLine(0.95f, 0.95f, 0.95f, 1.f);

// Makes an empty marker object and returns its transform. The parent decides how it behaves: a
// marker under the root stays put, one under the runner travels with it.
engine::Transform* Point(const char* name, engine::Transform& parent, engine::Vector3 local,
                         engine::Vector3 euler = {}) {
  engine::GameObject* go = TrackTemplates::Child(parent, name, local);
  go->transform().SetLocalEulerAngles(euler);
  return &go->transform();
}

// Sets up the runner at the start of the track and fills in the RunObject's references to its
// markers before handing it back.
RunObject* BuildRunner(engine::Transform& root) {
  engine::GameObject* runner = engine::GameObject::Create("RunObject", &root);
  runner->layer = engine::LayerMask::NameToLayer("Runner");
  runner->transform().SetPosition({0.f, kRunnerHeight * 0.5f, 0.f});
  // A kinematic trigger: it meets every piece of the track, solid or not, and pushes nothing.
  runner->AddComponent<engine::BoxCollider>(engine::Vector3{RunObject::kColliderWidthPerGun, kRunnerHeight, 1.5f})
      ->SetIsTrigger(true);
  auto* body = runner->AddComponent<engine::Rigidbody>();
  body->SetIsKinematic(true);
  body->SetUseGravity(false);
  // The carriage under the guns (the collider grows with the guns, the carriage does not).
  TrackTemplates::Shape(runner->transform(), "Body", engine::PrimitiveType::Cube, {0.f, -0.35f, 0.f},
                        {1.8f, 0.3f, 1.4f}, "RunnerBody", kRunnerBody);
  RunObject* run = runner->AddComponent<RunObject>();
  // The limits belong to the root, not the runner; as the runner's children they would move
  // sideways with it and bound nothing. Point 1 is the positive x side.
  run->limitPoint1 = Point("LimitPoint1", root, {kLimitX, 0.f, 0.f});
  run->limitPoint2 = Point("LimitPoint2", root, {-kLimitX, 0.f, 0.f});
  engine::Transform* doubles = Point("DoublePoints", runner->transform(), {});
  // Half the spacing to each side keeps a pair of guns centred on the runner and exactly
  // kGunSpacing apart.
  Point("DoublePoint1", *doubles, {-RunObject::kGunSpacing * 0.5f, 0.f, 0.f});
  Point("DoublePoint2", *doubles, {RunObject::kGunSpacing * 0.5f, 0.f, 0.f});
  run->doublePointsTr = doubles;
  // The end of the run looks back at the runner from a little higher.
  run->cameraPoint5 = Point("CameraPoint5", runner->transform(), {0.f, 9.f, -11.f}, {32.f, 0.f, 0.f});
  return run;
}

// Lays one slab from fromZ to toZ. Its position is its centre, hence the half length: with finishZ
// at 100 it runs from -15 to 104, so it is 119 long and centred at 44.5. A thickness of 1 centred
// at y -0.5 puts the top surface at y 0, the height the pieces and the finish line are placed
// from.
void BuildFloor(engine::Transform& root, float fromZ, float toZ, float width) {
  engine::GameObject* ground = engine::GameObject::Create("TrackGround", &root);
  ground->layer = engine::LayerMask::NameToLayer("Track");
  const float length = toZ - fromZ;
  ground->transform().SetPosition({0.f, -0.5f, fromZ + length * 0.5f});
  ground->AddComponent<engine::BoxCollider>(engine::Vector3{width, 1.f, length});
  TrackTemplates::Shape(ground->transform(), "Mesh", engine::PrimitiveType::Cube, {}, {width, 1.f, length}, "Track",
                        kFloor);
}

void BuildFinishLine(engine::Transform& root, float z) {
  engine::GameObject* line = engine::GameObject::Create("FinishLine", &root);
  // The tag sits on the object that also holds the trigger, so whatever touches the trigger can
  // read it from that same object.
  line->tag = "finishLine";
  line->transform().SetPosition({0.f, 0.f, z});
  // As wide as the floor and 3 high from the ground up, so the runner cannot pass beside it. The
  // visible strip is 2 narrower and has no part in the trigger.
  TrackTemplates::Box(*line, {2.f * TrackLayout::kHalfWidth + 2.f, 3.f, 0.4f}, {0.f, 1.5f, 0.f})->SetIsTrigger(true);
  TrackTemplates::Shape(line->transform(), "Strip", engine::PrimitiveType::Cube, {0.f, 0.02f, 0.f},
                        {2.f * TrackLayout::kHalfWidth, 0.04f, 0.8f}, "FinishLine", kFinishLine);
}

}  // namespace

// Copies the template for the piece's kind, places it and passes on only the settings that kind
// uses. Under the inactive track root these values are set before the copy starts. A kind without
// a case gives null.
engine::GameObject* RunnerTrackBuilder::PlacePiece(const TrackPiece& piece, engine::Transform& parent) {
  const TrackTemplates& templates = TrackTemplates::Get();
  const engine::Vector3 at{piece.x, 0.f, piece.z};
  switch (piece.kind) {
    case TrackPiece::Kind::CubeBox: {
      CubeSpawner* box = engine::Instantiate(templates.cubeBox.get(), &parent);
      box->transform().SetPosition(at + engine::Vector3{0.f, kBoxHeight, 0.f});
      box->isClosedCube = piece.closed;
      box->closingStartRatio = piece.closingRatio;
      box->isCertainLevel = piece.certainLevel;
      box->certainLevelRatio = piece.certainLevelRatio;
      box->isMoving = piece.moving;
      return &box->gameObject();
    }
    case TrackPiece::Kind::Obstacle: {
      Obstacle* obstacle = engine::Instantiate(templates.obstacle.get(), &parent);
      obstacle->transform().SetPosition(at);
      // The same ratio from the level file feeds startRatio here and on a man, but startValueRatio
      // on a gate.
      obstacle->startRatio = piece.ratio;
      obstacle->hasCube = piece.hasCube;
      obstacle->isCertainLevel = piece.certainLevel;
      obstacle->certainLevelRatio = piece.certainLevelRatio;
      return &obstacle->gameObject();
    }
    case TrackPiece::Kind::Man: {
      Man* man = engine::Instantiate(templates.man.get(), &parent);
      man->transform().SetPosition(at);
      man->startRatio = piece.ratio;
      man->hasCube = piece.hasCube;
      man->isCertainLevel = piece.certainLevel;
      man->certainLevelRatio = piece.certainLevelRatio;
      return &man->gameObject();
    }
    case TrackPiece::Kind::GreenRay:
    case TrackPiece::Kind::RedRay: {
      // Both rays share one type and differ only in the template they are copied from.
      const bool green = piece.kind == TrackPiece::Kind::GreenRay;
      SpeedChangerRay* ray = engine::Instantiate((green ? templates.greenRay : templates.redRay).get(), &parent);
      ray->transform().SetPosition(at);
      return &ray->gameObject();
    }
    case TrackPiece::Kind::BulletShooter: {
      BulletShooter* shooter = engine::Instantiate(templates.bulletShooter.get(), &parent);
      shooter->transform().SetPosition(at);
      return &shooter->gameObject();
    }
    case TrackPiece::Kind::Gate: {
      Gate* gate = engine::Instantiate((piece.wall ? templates.walledGate : templates.gate).get(), &parent);
      gate->transform().SetPosition(at);
      // The level file holds the gate type as a plain value and the cast does not check it, so it
      // must already match a GateType.
      gate->gateType = static_cast<Gate::GateType>(piece.gateType);
      gate->startValueRatio = piece.ratio;
      gate->isMoving = piece.moving;
      return &gate->gameObject();
    }
  }
  return nullptr;
}

void RunnerTrackBuilder::Build(LevelSceneParts& parts, const LevelData& data) {
  const TrackLayout& track = data.track;
  engine::GameObject* root = engine::GameObject::Create("RunnerTrack");
  // Off while it is built: nothing on the track may start before the runner section begins
  // (the final section builds its rows when it is first enabled).
  root->SetActive(false);
  parts.runnerRoot = root;
  engine::Transform& r = root->transform();

  RunObject* run = BuildRunner(r);
  parts.runObject = run;
  // Behind the runner while it drives; higher and further back once it crosses the line,
  // so the rows ahead come into view.
  parts.cameraPoint3 = Point("CameraPoint3", run->transform(), {0.f, 7.f, -8.f}, {30.f, 0.f, 0.f});
  parts.cameraPoint4 = Point("CameraPoint4", run->transform(), {0.f, 9.5f, -10.5f}, {34.f, 0.f, 0.f});

  for (const TrackPiece& piece : track.pieces) PlacePiece(piece, r);
  BuildFinishLine(r, track.finishZ);
  BuildFloor(r, -kFloorBehind, track.finishZ + kRoomAfterFinish, 2.f * TrackLayout::kHalfWidth + 2.f);

  // Starts exactly where the floor above ends, so the two meet without a gap; change both ends
  // together.
  FinalSectionBuilder::Build(parts, *run, {0.f, 0.f, track.finishZ + kRoomAfterFinish});
}

#pragma once
// The templates of the runner track's pieces: cube boxes with their shells, chunks, star
// displays and bars, obstacles, men, speed rays, the bullet shooter and the gates with their
// wall. Built once per engine, on first use; each template has its own builder.
#include <memory>
#include <string>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/Mesh.h"

namespace engine {
class BoxCollider;
class GameObject;
class Material;
class TextMesh;
class Transform;
}  // namespace engine
class BulletShooter;
class CubeSpawner;
class Gate;
class Man;
class Obstacle;
class SpeedChangerRay;

class TrackTemplates : public engine::EngineSystem {
 public:
  // Gates standing side by side in a row are this far apart, centre to centre, or more.
  static constexpr float kGateWidth = 3.6f;

  static TrackTemplates& Get();

  // The session's displays, copied under the world canvas by boxes and walls.
  engine::Ref<engine::GameObject> cubeUp3Stars;
  engine::Ref<engine::GameObject> cubeUp4Stars;
  engine::Ref<engine::GameObject> closedBoxBar;
  engine::Ref<engine::GameObject> wallBar;
  // A cube box; a placement makes it closed, moving or of a certain level.
  engine::Ref<CubeSpawner> cubeBox;
  // The box an obstacle or a man holds and drops when broken.
  engine::Ref<CubeSpawner> heldCubeBox;
  engine::Ref<Obstacle> obstacle;
  engine::Ref<Man> man;
  engine::Ref<SpeedChangerRay> greenRay;
  engine::Ref<SpeedChangerRay> redRay;
  engine::Ref<BulletShooter> bulletShooter;
  engine::Ref<Gate> gate;
  // A gate standing behind a wall of bricks.
  engine::Ref<Gate> walledGate;

  static engine::GameObject* BuildStarDisplay(int stars);
  static engine::GameObject* BuildBar(const char* name, engine::Color fill);
  // Its shells and chunks for the track and for the final rows: the box picks them.
  static CubeSpawner* BuildCubeBox(const char* name);
  static Obstacle* BuildObstacle(CubeSpawner* held);
  static Man* BuildMan(CubeSpawner* held);
  static SpeedChangerRay* BuildSpeedRay(bool green);
  static BulletShooter* BuildBulletShooter();
  static Gate* BuildGate(int wallBricks);

  // The parts the builders assemble templates from.
  static std::shared_ptr<engine::Material> Paint(const std::string& name, engine::Color color);
  static engine::GameObject* Child(engine::Transform& parent, const std::string& name, engine::Vector3 local = {});
  // A drawn primitive of `scale`, painted with the shared material `paint`.
  static engine::GameObject* Shape(engine::Transform& parent, const std::string& name, engine::PrimitiveType type,
                                   engine::Vector3 local, engine::Vector3 scale, const std::string& paint,
                                   engine::Color color);
  static engine::BoxCollider* Box(engine::GameObject& go, engine::Vector3 size, engine::Vector3 center);
  static engine::TextMesh* Label(engine::Transform& parent, const char* name, engine::Vector3 local, float height);

 private:
  void Build();
};

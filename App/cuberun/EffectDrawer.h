#pragma once
// Draws the engine's particle systems into an ImGui draw list over the world, as dots
// flying out of their origin for their lifetime (trails are GlRenderer's, in the world).
// A stand-in until real effects exist: the dots follow from the play clock alone (no
// per-particle state), so what they show repeats exactly.
#include "App/cuberun/GameViewport.h"
#include "Engine/Core/Math.h"

struct ImDrawList;

namespace engine {
class Camera;
class Engine;
class ParticleSystem;
}  // namespace engine

namespace cuberun {

class EffectDrawer {
 public:
  static constexpr int kMaxDots = 64;  // per system and frame

  // `placement` as for UiDrawer.
  void Draw(engine::Engine& engine, const engine::Camera& camera, ImDrawList& list, const ScreenPlacement& placement);

 private:
  void DrawParticles(const engine::ParticleSystem& system);
  // Engine world point to ImGui coordinates; false when behind the camera.
  bool Project(engine::Vector3 world, float& x, float& y, float& depth) const;
  // ImGui units a world length covers at that depth.
  float Pixels(float worldSize, float depth) const;

  const engine::Camera* camera_ = nullptr;
  ImDrawList* list_ = nullptr;
  float scale_ = 1.f;
  float left_ = 0.f, top_ = 0.f;
  int screenHeight_ = 0;
  bool orthographic_ = false;
  float pixelsPerUnit_ = 1.f;  // screen pixels per world unit at depth 1 (depth-free if orthographic)
};

}  // namespace cuberun

#pragma once
// Draws the particles of the ParticleSystem on the same object with its material (the
// game tints an effect by this material's "_Color"). Particles are billboards unless a
// mesh is given.
#include <cstdint>

#include "Engine/Render/Mesh.h"
#include "Engine/Render/Renderer.h"

namespace engine {

class ParticleSystemRenderer : public Renderer {
 public:
  enum class RenderMode : std::uint8_t { Billboard, Stretch, HorizontalBillboard, VerticalBillboard, Mesh };

  RenderMode renderMode = RenderMode::Billboard;
  engine::Mesh mesh;  // RenderMode::Mesh only

  ParticleSystemRenderer() = default;
  ParticleSystemRenderer(const ParticleSystemRenderer&) = default;
};

}  // namespace engine

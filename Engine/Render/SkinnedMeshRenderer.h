#pragma once
// Draws an animated (skinned) model; the animation itself is the front-end's business.
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  Mesh sharedMesh;

  SkinnedMeshRenderer() = default;
  explicit SkinnedMeshRenderer(Mesh m) : sharedMesh(std::move(m)) {}
  SkinnedMeshRenderer(const SkinnedMeshRenderer&) = default;

 protected:
  Vector3 meshLocalSize() const override { return sharedMesh.localSize(); }
};

}  // namespace engine

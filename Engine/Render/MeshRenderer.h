#pragma once
// Draws a mesh with its materials. The mesh comes from a MeshFilter on the same object
// when there is one, else from the renderer's own `mesh` field (shortcut for code-built
// objects).
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
 public:
  Mesh mesh;

  MeshRenderer() = default;
  explicit MeshRenderer(Mesh m) : mesh(std::move(m)) {}
  MeshRenderer(const MeshRenderer&) = default;

  // What the front-end draws.
  const Mesh& EffectiveMesh() const;

 protected:
  Vector3 meshLocalSize() const override { return EffectiveMesh().localSize(); }
};

}  // namespace engine

#pragma once
// Holds the mesh of an object; a MeshRenderer on the same object draws it.
#include "Engine/Core/Component.h"
#include "Engine/Render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
 public:
  bool TakesFrameHooks() const override { return false; }
  Mesh mesh;
  Mesh& sharedMesh() { return mesh; }

  MeshFilter() = default;
  explicit MeshFilter(Mesh m) : mesh(std::move(m)) {}
  MeshFilter(const MeshFilter&) = default;
};

}  // namespace engine

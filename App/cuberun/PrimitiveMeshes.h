#pragma once
// Vertex data of the built-in primitive shapes, sized like the engine the game targets:
// cube 1, sphere diameter 1, cylinder and capsule 1 wide and 2 high, plane 10 x 10 in x-z
// facing +y, quad 1 x 1 in x-y facing -z. Triangles carry outward normals.
#include <cstdint>
#include <vector>

#include "Engine/Render/Mesh.h"

namespace cuberun {

struct MeshVertex {
  float position[3];
  float normal[3];
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles
};

class PrimitiveMeshes {
 public:
  static MeshData Build(engine::PrimitiveType type);
};

}  // namespace cuberun

/*
 * Gives the local bounding size and the printable name of each built-in shape. MeshRenderer passes
 * the size on to Renderer::bounds, so a wrong value here skews the world box.
 */
#include "Engine/Render/Mesh.h"

namespace engine {

Vector3 Mesh::localSize() const {
  if (!isPrimitive()) return Vector3::one;
  switch (primitive) {
    case PrimitiveType::Cube:
    case PrimitiveType::Sphere:
      return Vector3::one;
    case PrimitiveType::Cylinder:
    case PrimitiveType::Capsule:
      return {1.f, 2.f, 1.f};
    case PrimitiveType::Plane:
      // Ten units wide and flat, so a plane at scale 2 spans 20 units.
      return {10.f, 0.f, 10.f};
    case PrimitiveType::Quad:
      return {1.f, 1.f, 0.f};
  }
  // Reached only by a value outside the enumerators, since each case above returns.
  return Vector3::one;
}

const char* PrimitiveTypeName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Cube: return "Cube";
    case PrimitiveType::Sphere: return "Sphere";
    case PrimitiveType::Cylinder: return "Cylinder";
    case PrimitiveType::Capsule: return "Capsule";
    case PrimitiveType::Plane: return "Plane";
    case PrimitiveType::Quad: return "Quad";
  }
  return "Cube";
}

}  // namespace engine

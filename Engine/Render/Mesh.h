#pragma once
// Which mesh a renderer draws: one of the built-in primitive shapes, or a model by name
// that the front-end resolves.
#include <cstdint>
#include <string>

#include "Engine/Core/Math.h"

namespace engine {

enum class PrimitiveType : std::uint8_t { Cube, Sphere, Cylinder, Capsule, Plane, Quad };

struct Mesh {
  PrimitiveType primitive = PrimitiveType::Cube;
  std::string name;  // non-empty: a named model instead of the primitive

  static Mesh Primitive(PrimitiveType type) { return Mesh{type, {}}; }
  static Mesh Named(std::string meshName) { return Mesh{PrimitiveType::Cube, std::move(meshName)}; }

  bool isPrimitive() const { return name.empty(); }
  // Size of the shape's local bounding box; named models count as a unit cube.
  Vector3 localSize() const;

  friend bool operator==(const Mesh& a, const Mesh& b) {
    return a.name == b.name && (!a.name.empty() || a.primitive == b.primitive);
  }
};

const char* PrimitiveTypeName(PrimitiveType type);

}  // namespace engine

/*
 * Generates the vertices, normals and triangle indices of six basic shapes in code. Flat faces go
 * through AddQuad or Disc and round surfaces through Revolve, which turns a profile of rings
 * around the y axis. Each helper appends to the mesh it is given and offsets its indices by the
 * vertices already there, so a shape can be put together from several calls, as the cylinder is.
 */
#include "App/cuberun/PrimitiveMeshes.h"

#include <cmath>
#include <numbers>

namespace cuberun {
namespace {

constexpr int kSegments = 24;  // around the axis
constexpr int kRings = 12;     // pole to pole (per hemisphere for the capsule: half)

void AddVertex(MeshData& m, float px, float py, float pz, float nx, float ny, float nz) {
  m.vertices.push_back({{px, py, pz}, {nx, ny, nz}});
}

// A quad from four corners in order (a, b, c, d) with one normal.
void AddQuad(MeshData& m, const float (&c)[4][3], const float (&n)[3]) {
  // Taken before the corners are added, so the indices point at this quad's own vertices. The quad
  // is cut along the diagonal from corner a to corner c.
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (const auto& p : c) AddVertex(m, p[0], p[1], p[2], n[0], n[1], n[2]);
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

MeshData Cube() {
  MeshData m;
  const float h = 0.5f;
  // Each face gets four vertices of its own, because a corner shared by three faces would need
  // three normals. That makes 24 vertices and 36 indices.
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      float n[3] = {0, 0, 0};
      n[axis] = static_cast<float>(sign);
      // The two axes that span the face, in cyclic order: for axis 1 (y) they are 2 (z) and 0 (x).
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      float c[4][3];
      const float us[4] = {-h, h, h, -h}, vs[4] = {-h, -h, h, h};
      for (int i = 0; i < 4; ++i) {
        c[i][axis] = h * static_cast<float>(sign);
        c[i][u] = us[i];
        c[i][v] = vs[i];
      }
      AddQuad(m, c, n);
    }
  }
  return m;
}

// Rings of a surface of revolution around y: (radius, y, normal radial part, normal y).
struct Ring {
  // nr and ny together form a unit normal: nr is its part pointing away from the axis, which
  // Revolve spreads over x and z.
  float radius, y, nr, ny;
};

void Revolve(MeshData& m, const std::vector<Ring>& rings) {
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (const Ring& r : rings) {
    // The first point of a ring is repeated at its end, so a ring has 25 vertices for 24 segments
    // and the last segment needs no wrap-around index.
    for (int s = 0; s <= kSegments; ++s) {
      const float a = 2.f * std::numbers::pi_v<float> * static_cast<float>(s) / kSegments;
      const float cx = std::cos(a), sz = std::sin(a);
      AddVertex(m, r.radius * cx, r.y, r.radius * sz, r.nr * cx, r.ny, r.nr * sz);
    }
  }
  const std::uint32_t stride = kSegments + 1;
  // Writing i + 1 on the left avoids subtracting from an unsigned size, which would wrap for an
  // empty list.
  for (std::uint32_t i = 0; i + 1 < rings.size(); ++i) {
    for (std::uint32_t s = 0; s < kSegments; ++s) {
      // a lies on ring i and b straight across on the next ring. With base 0, i = 1 and s = 2 they
      // are 27 and 52, giving triangles 27, 52, 28 and 28, 52, 53.
      const std::uint32_t a = base + i * stride + s, b = a + stride;
      m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  }
}

// Hemisphere rings from the equator (y0) to the pole, `up` +1 or -1.
void Hemisphere(std::vector<Ring>& rings, float radius, float y0, float up, bool includeEquator) {
  const int half = kRings / 2;
  // Leaving out the equator is for a caller whose list already ends with that ring.
  for (int i = includeEquator ? 0 : 1; i <= half; ++i) {
    const float phi = std::numbers::pi_v<float> * 0.5f * static_cast<float>(i) / half;
    rings.push_back({radius * std::cos(phi), y0 + up * radius * std::sin(phi), std::cos(phi), up * std::sin(phi)});
  }
}

MeshData Sphere() {
  MeshData m;
  std::vector<Ring> rings;
  for (int i = 0; i <= kRings; ++i) {
    // Runs from -90 to +90 degrees in steps of 15, so there are 13 rings, and those at the poles
    // shrink to practically a point.
    const float phi = std::numbers::pi_v<float> * (static_cast<float>(i) / kRings - 0.5f);
    rings.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
  }
  Revolve(m, rings);
  return m;
}

void Disc(MeshData& m, float y, float ny) {
  const auto centre = static_cast<std::uint32_t>(m.vertices.size());
  AddVertex(m, 0, y, 0, 0, ny, 0);
  for (int s = 0; s <= kSegments; ++s) {
    const float a = 2.f * std::numbers::pi_v<float> * static_cast<float>(s) / kSegments;
    AddVertex(m, 0.5f * std::cos(a), y, 0.5f * std::sin(a), 0, ny, 0);
  }
  // The rim starts at centre + 1 and has 25 points, so the last segment, s = 23, ends on centre +
  // 25, the final vertex.
  for (std::uint32_t s = 0; s < kSegments; ++s) m.indices.insert(m.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
}

MeshData Cylinder() {
  MeshData m;
  // The side has level normals and the discs bring their own rim vertices, which keeps the edge
  // between side and cap sharp under lighting.
  Revolve(m, {{0.5f, -1.f, 1.f, 0.f}, {0.5f, 1.f, 1.f, 0.f}});
  Disc(m, 1.f, 1.f);
  Disc(m, -1.f, -1.f);
  return m;
}

MeshData Capsule() {
  MeshData m;
  std::vector<Ring> rings;
  std::vector<Ring> lower;
  // Hemisphere lists rings from equator to pole, so the lower half is reversed to make y rise
  // throughout. Both equators are kept: the strip Revolve builds between y -0.5 and 0.5 is the
  // straight side, and the poles reach -1 and 1.
  Hemisphere(lower, 0.5f, -0.5f, -1.f, true);
  rings.assign(lower.rbegin(), lower.rend());  // south pole up to the lower equator
  Hemisphere(rings, 0.5f, 0.5f, 1.f, true);     // upper equator to the north pole
  Revolve(m, rings);
  return m;
}

MeshData Plane() {
  MeshData m;
  const float c[4][3] = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  AddQuad(m, c, {0, 1, 0});
  return m;
}

MeshData Quad() {
  MeshData m;
  const float c[4][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  AddQuad(m, c, {0, 0, -1});
  return m;
}

}  // namespace

MeshData PrimitiveMeshes::Build(engine::PrimitiveType type) {
  switch (type) {
    case engine::PrimitiveType::Cube: return Cube();
    case engine::PrimitiveType::Sphere: return Sphere();
    case engine::PrimitiveType::Cylinder: return Cylinder();
    case engine::PrimitiveType::Capsule: return Capsule();
    case engine::PrimitiveType::Plane: return Plane();
    case engine::PrimitiveType::Quad: return Quad();
  }
  // A value outside the enumerators still gets a drawable mesh.
  return Cube();
}

}  // namespace cuberun

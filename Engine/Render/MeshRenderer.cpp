/*
 * Picks the mesh to draw by looking up the MeshFilter on every call, so adding one or changing its
 * mesh takes effect at once.
 */
#include "Engine/Render/MeshRenderer.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Render/MeshFilter.h"

namespace engine {

const Mesh& MeshRenderer::EffectiveMesh() const {
  if (const MeshFilter* f = GetComponent<MeshFilter>()) return f->mesh;
  return mesh;
}

}  // namespace engine

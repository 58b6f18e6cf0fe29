/*
 * Copies the mesh and material out of the skinned renderer before destroying it, puts a plain
 * renderer and filter in its place and removes itself; without a skinned renderer it changes
 * nothing.
 */
#include "Scripts/Track/ToMeshRendener.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/SkinnedMeshRenderer.h"

void ToMeshRendener::Start() {
  skinnedMeshRenderer = GetComponent<engine::SkinnedMeshRenderer>();
  if (!skinnedMeshRenderer) return;
  mesh = skinnedMeshRenderer->sharedMesh;
  mat = skinnedMeshRenderer->sharedMaterial();
  engine::DestroyImmediate(skinnedMeshRenderer.get());
  gameObject().AddComponent<engine::MeshRenderer>()->SetSharedMaterial(mat);
  gameObject().AddComponent<engine::MeshFilter>(mesh);
  engine::Destroy(this);
}

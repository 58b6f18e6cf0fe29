/*
 * Manages the material slots and computes the world box. materials_ and owned_ run in parallel,
 * one flag per slot, so a change to the length of one must be made to the other. material() and
 * materials() go through InstanceAt, which swaps a shared material for a private copy once and
 * then returns that copy; setting a shared material clears the flag, so the next access copies
 * again.
 */
#include "Engine/Render/Renderer.h"

#include <cmath>

#include "Engine/Core/Transform.h"

namespace engine {

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return materials_.empty() ? nullptr : materials_.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty()) {
    materials_.push_back(std::move(m));
    owned_.push_back(false);
  } else {
    materials_[0] = std::move(m);
    owned_[0] = false;
  }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  owned_.assign(materials_.size(), false);
}

std::shared_ptr<Material> Renderer::InstanceAt(std::size_t slot) {
  if (!owned_[slot]) {
    materials_[slot] = materials_[slot] ? Material::CreateInstance(*materials_[slot])
                                        : Material::Create("Default-Material (Instance)");
    owned_[slot] = true;
  }
  return materials_[slot];
}

std::shared_ptr<Material> Renderer::material() {
  if (materials_.empty()) {
    // The null placeholder makes InstanceAt create the default material. materials() adds no slot,
    // so it returns an empty list for a renderer without any.
    materials_.push_back(nullptr);
    owned_.push_back(false);
  }
  return InstanceAt(0);
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
  std::vector<std::shared_ptr<Material>> out;
  out.reserve(materials_.size());
  for (std::size_t i = 0; i < materials_.size(); ++i) out.push_back(InstanceAt(i));
  return out;
}

Bounds Renderer::bounds() const {
  const Transform& t = transform();
  const Vector3 half = Vector3::Scale(meshLocalSize(), t.lossyScale()) * 0.5f;
  // Extent of the rotated box along each world axis.
  const Vector3 ax = t.TransformDirection(Vector3::right);
  const Vector3 ay = t.TransformDirection(Vector3::up);
  const Vector3 az = t.TransformDirection(Vector3::forward);
  Vector3 ext;
  for (int i = 0; i < 3; ++i) {
    // Absolute values add up each axis's reach: a unit cube turned 45 degrees about y gets 0.707 *
    // 0.5 + 0.707 * 0.5 = 0.707 along x, a box about 1.41 wide.
    ext[i] = std::fabs(ax[i]) * half.x + std::fabs(ay[i]) * half.y + std::fabs(az[i]) * half.z;
  }
  return Bounds(t.position(), ext * 2.f);
}

}  // namespace engine

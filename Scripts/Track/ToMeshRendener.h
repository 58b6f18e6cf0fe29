#pragma once
// Turns a skinned model into a static one when the scene starts (a posed figure that never
// animates costs no skinning).
#include <memory>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/Mesh.h"

namespace engine {
class Material;
class SkinnedMeshRenderer;
}  // namespace engine

class ToMeshRendener : public engine::Behaviour {
 public:
  engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;
  engine::Mesh mesh;
  std::shared_ptr<engine::Material> mat;

  ToMeshRendener() = default;
  ToMeshRendener(const ToMeshRendener&) = default;
  ~ToMeshRendener() override = default;

  void Start() override;
};

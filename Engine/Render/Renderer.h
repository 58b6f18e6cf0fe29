#pragma once
// The base of everything drawn with materials. sharedMaterial is the asset (changing it
// changes every renderer that shares it); material() is this renderer's own copy, made on
// first access, so changing it changes only this renderer.
#include <memory>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Physics/Bounds.h"
#include "Engine/Render/Material.h"

namespace engine {

class Renderer : public Behaviour {
 public:
  bool TakesFrameHooks() const override { return false; }
  bool castShadows = true;
  bool receiveShadows = true;
  int sortingOrder = 0;

  // The first slot; nullptr when the renderer has none.
  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> m);
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

  // This renderer's own instance of slot 0, copied from the shared asset on first access
  // (a renderer without a material gets a new default one).
  std::shared_ptr<Material> material();
  // Puts `m` in slot 0 as given; a later material() copies it again, leaving `m` alone.
  void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }
  // Instances of every slot.
  std::vector<std::shared_ptr<Material>> materials();

  // World-space box around the drawn mesh (rotation taken into account).
  virtual Bounds bounds() const;

 protected:
  Renderer() = default;
  // A copy shares the source's materials (instances included) and makes its own instance
  // on its first material() call, like a copied object in the engine the game targets.
  Renderer(const Renderer& other)
      : Behaviour(other),
        castShadows(other.castShadows),
        receiveShadows(other.receiveShadows),
        sortingOrder(other.sortingOrder),
        materials_(other.materials_),
        owned_(other.materials_.size(), false) {}
  Renderer& operator=(const Renderer&) = delete;

  virtual Vector3 meshLocalSize() const { return Vector3::one; }

 private:
  std::shared_ptr<Material> InstanceAt(std::size_t slot);

  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> owned_;  // slot holds an instance made by this renderer
};

}  // namespace engine

#pragma once
// The service layer's root object in the boot scene: carries the modules and keeps itself
// alive across scene loads.
#include <span>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/GameObject.h"

namespace Nimbo {

class NimboRoot : public engine::Behaviour {
 public:
  static constexpr const char* OBJECT_NAME = "Nimbo";

  // Adds one module component to the root object.
  using ModuleAdder = void (*)(engine::GameObject& root);

  // Every module this build has, in creation order (the core first, so its Awake counts
  // the session before the others register with it). Defined in Nimbo/NimboModules.cpp,
  // the one file that names every module, so the framework depends on none of them.
  static std::span<const ModuleAdder> Modules();

  // Creates the "Nimbo" object with every module of Modules().
  static engine::GameObject* Create();

  void Awake() override;
};

}  // namespace Nimbo

#pragma once
// The service layer's root object in the boot scene: carries the modules and keeps itself
// alive across scene loads.
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/GameObject.h"

namespace Nimbo {

class NimboRoot : public engine::Behaviour {
 public:
  static constexpr const char* OBJECT_NAME = "Nimbo";

  // Creates the "Nimbo" object with every module this build has (the core first, so its
  // Awake counts the session before the others register with it).
  static engine::GameObject* Create();

  void Awake() override;
};

}  // namespace Nimbo

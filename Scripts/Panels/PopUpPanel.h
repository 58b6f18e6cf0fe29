#pragma once
// Marks a panel that the back key may close: it reports itself to the panel manager each
// time it is shown or hidden.
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Event.h"

namespace engine {
class GameObject;
}

class PopUpPanel : public engine::Behaviour {
 public:
  // The panel's object and whether it is now active.
  inline static engine::OwnedEvent<PopUpPanel, engine::GameObject*, bool> OnPopUpPanel;

  PopUpPanel() = default;
  PopUpPanel(const PopUpPanel&) = default;
  ~PopUpPanel() override = default;

  void OnEnable() override;
  void OnDisable() override;
};

#pragma once
// Marks a panel that the back key may close: it reports itself to the panel manager each
// time it is shown or hidden.
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Object.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

class PopUpPanel : public engine::Behaviour {
 public:
  // The panel's object and whether it is now active.
  inline static engine::OwnedEvent<PopUpPanel, engine::GameObject*, bool> OnPopUpPanel;

  // The panel's own way out (its decline or later button), pressed by the back key instead of
  // hiding the panel at once: a panel that dims the screen or has the game wait on its
  // closing needs it, or the back key leaves the screen dimmed and the game waiting. None:
  // the back key hides the panel directly.
  engine::Ref<engine::Button> backButton;

  PopUpPanel() = default;
  PopUpPanel(const PopUpPanel&) = default;
  ~PopUpPanel() override = default;

  void OnEnable() override;
  void OnDisable() override;
};

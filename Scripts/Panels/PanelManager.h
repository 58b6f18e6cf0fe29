#pragma once
// Back navigation: keeps the open pop-up panels in the order they opened, and on the back key
// closes the newest one, or quits the game when none is open.
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/MemberConnection.h"
#include "Engine/Core/Object.h"

class PanelManager : public engine::Behaviour {
 public:
  // The open pop-up panels, oldest first.
  std::vector<engine::Ref<engine::GameObject>> popUpPanels;

  PanelManager() = default;
  PanelManager(const PanelManager&) = default;
  ~PanelManager() override = default;

  void OnPopUpPanel(engine::GameObject* panel, bool isActive);
  void RemovePanel(engine::GameObject* panel);
  // While the run is under way (until the level ends) the back key does nothing.
  static bool IsBackInputBlocked();
  // Quits the application; the engine saves the progress on the way out.
  void ExitGame();

  void Awake() override;
  void Update() override;

 private:
  engine::MemberConnection<engine::GameObject*, bool> popUpPanelConnection_;
};

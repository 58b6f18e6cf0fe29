#include "Scripts/Panels/PanelManager.h"

#include <algorithm>

#include "Engine/Core/Engine.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Input.h"
#include "Engine/Device/Application.h"
#include "Engine/Log/Log.h"
#include "Engine/UI/Button.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Panels/PopUpPanel.h"
#include "Scripts/Sections/GeneralControl.h"

void PanelManager::Awake() {
  popUpPanelConnection_ = PopUpPanel::OnPopUpPanel.Subscribe(
      [this](engine::GameObject* panel, bool isActive) { OnPopUpPanel(panel, isActive); });
}

void PanelManager::OnPopUpPanel(engine::GameObject* panel, bool isActive) {
  if (panel == nullptr) return;
  if (!isActive) {
    RemovePanel(panel);
    return;
  }
  const bool listed = std::any_of(popUpPanels.begin(), popUpPanels.end(),
                                  [panel](const engine::Ref<engine::GameObject>& p) { return p.get() == panel; });
  if (!listed) popUpPanels.emplace_back(panel);
}

void PanelManager::RemovePanel(engine::GameObject* panel) {
  std::erase_if(popUpPanels, [panel](const engine::Ref<engine::GameObject>& p) { return p.get() == panel; });
}

bool PanelManager::IsBackInputBlocked() {
  // The runner section stays the scene's section after the level has ended, but the run is
  // over: the level-end panels take the back key.
  if (const GameManager* game = GameManager::Instance(); game && game->levelEnd) return false;
  const GeneralControl* control = GeneralControl::Instance();
  return control != nullptr && control->IsRunnerGameplayActive();
}

void PanelManager::ExitGame() {
  engine::Log::Info("PanelManager: back key with no pop-up panel open, quitting");
  engine::Engine::Current().application().Quit();
}

void PanelManager::Update() {
  if (!engine::Input::GetKeyDown(engine::KeyCode::Escape) || IsBackInputBlocked()) return;
  // A listed panel destroyed with its scene part is no longer open.
  std::erase_if(popUpPanels, [](const engine::Ref<engine::GameObject>& p) { return !p; });
  if (popUpPanels.empty()) {
    ExitGame();
    return;
  }
  const engine::Ref<engine::GameObject> newest = popUpPanels.back();
  engine::Log::Info("PanelManager: back key on " + newest->name);
  if (const PopUpPanel* popUp = newest->GetComponent<PopUpPanel>(); popUp && popUp->backButton) {
    // Listed until its close has hidden it; a way out not offered yet (a delayed decline
    // button) leaves the panel open.
    popUp->backButton->OnPointerClick();
    return;
  }
  popUpPanels.pop_back();
  newest->SetActive(false);
}

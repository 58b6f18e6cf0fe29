/*
 * Gathers typed references to the interface in one scene singleton and adds no behaviour beyond
 * claiming and releasing that role.
 */
#pragma once
// The screen canvas' panels, buttons and labels, wired in the scene and read by the UI
// manager and the level flow.
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scripts/Utils/SceneSingleton.h"

class CanvasManager : public engine::Behaviour, public SceneSingleton<CanvasManager> {
 public:
  // Whole panels are held as GameObjects, so they can be switched on and off together with their
  // children. A reference with nothing wired to it stays empty.
  engine::Ref<engine::GameObject> newCubePanel;
  engine::Ref<engine::GameObject> giftPanel;
  engine::Ref<engine::GameObject> doubleGunOfferPanel;
  engine::Ref<engine::GameObject> capacityOfferPanel;
  engine::Ref<engine::GameObject> minCanOpenCubePanel;
  engine::Ref<engine::GameObject> newGunPanel;
  engine::Ref<engine::GameObject> infiniteCubeBoostPanel;
  engine::Ref<engine::GameObject> fadePanel;
  engine::Ref<engine::GameObject> cubeCountUIObj;
  engine::Ref<engine::GameObject> successPanelContent;
  engine::Ref<engine::GameObject> infiniteCubeBoostActivePanelObj;
  // The timer is held twice: here as an object that can be shown or hidden, and further down as
  // the Text whose string can change.
  engine::Ref<engine::GameObject> infiniteCubeBoostActivePanelTimerObj;
  engine::Ref<engine::GameObject> noInternetConnectionPanelObj;
  engine::Ref<engine::GameObject> rateUsPanelObj;
  engine::Ref<engine::GameObject> rateUsPanelStarsObj;
  engine::Ref<engine::GameObject> rateusPanelThanksPanelObj;
  engine::Ref<engine::GameObject> rateUsPanelRatePanelObj;
  // Labels are held as Text, so a reader can set the string without looking up the component.
  engine::Ref<engine::Text> cubeCountText;
  engine::Ref<engine::Text> rainbowCountText;
  engine::Ref<engine::Text> bombCubeCountText;
  engine::Ref<engine::Text> infiniteCubeBoostActivePanelTimerText;
  engine::Ref<engine::Text> infiniteCubeBoostActivePanelReadyText;
  // Held as Button rather than GameObject, which gives direct access to the component.
  engine::Ref<engine::Button> startRunButton;
  engine::Ref<engine::Button> rainbowCubeButton;
  engine::Ref<engine::Button> bombCubeButton;
  engine::Ref<engine::Button> doubleGunSideButton;
  engine::Ref<engine::Button> capacitySideButton;
  engine::Ref<engine::Button> infiniteCubeBoostSideButton;
  engine::Ref<engine::Button> successPanelGetRewardButton;
  engine::Ref<engine::Button> successPanelNoThanksButton;
  // Image references reach the graphic itself, apart from the button or panel it belongs to.
  engine::Ref<engine::Image> transitionBlackPanel;
  engine::Ref<engine::Image> rainbowButtonCubeIcon;
  engine::Ref<engine::Image> bombButtonCubeIcon;
  // The row of upgrade buttons of the merge section.
  engine::Ref<engine::GameObject> upgradeButtonsObj;

  CanvasManager() = default;
  CanvasManager(const CanvasManager&) = default;
  ~CanvasManager() override = default;

  // Awake claims the singleton role and OnDestroy gives it up, so the two overrides belong
  // together.
  void Awake() override;
  void OnDestroy() override;
};

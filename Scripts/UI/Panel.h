#pragma once
// What an offer or information panel shows and takes input with; the UI manager fills it.
// A panel sets only the parts it has.
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"

class Panel : public engine::Behaviour {
 public:
  engine::Ref<engine::Button> getRewardButton;
  // Starts inactive; shown 2.25 s after the panel opens.
  engine::Ref<engine::Button> noThanksbutton;
  engine::Ref<engine::GameObject> rewardContent;
  // Cube pictures: an image tinted with the cube's colour and two labels for its number.
  engine::Ref<engine::GameObject> cubeObj1;
  engine::Ref<engine::GameObject> cubeObj2;
  engine::Ref<engine::Text> infoText;
  engine::Ref<engine::Text> infoText2;
  engine::Ref<engine::Text> greetingText;
  // The new-gun panel's bonus values: 1 of the old gun, 2 of the new one.
  engine::Ref<engine::Text> newGunPanelFireRateText1;
  engine::Ref<engine::Text> newGunPanelFireRateText2;
  engine::Ref<engine::Text> newGunPanelDamageText1;
  engine::Ref<engine::Text> newGunPanelDamageText2;
  engine::Ref<engine::Text> newGunPanelFireRangeText1;
  engine::Ref<engine::Text> newGunPanelFireRangeText2;
  engine::Ref<engine::Image> newGunIcon;

  Panel() = default;
  Panel(const Panel&) = default;
  ~Panel() override = default;
};

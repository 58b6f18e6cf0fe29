#pragma once
// A button that spends money on one of the saved upgrade levels, with a second button inside
// it that raises the same level for free, and the price of the next level on a label.
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/MemberConnection.h"
#include "Engine/Core/Object.h"
#include "Scripts/Progress/DataManager.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class UpgradeButton : public engine::Behaviour {
 public:
  // The graphics under the paid button that keep full strength while it is not usable.
  static constexpr const char* kRewardedButtonTag = "rewardedButton";

  DataManager::UpgradeType upgradeType = DataManager::UpgradeType::addMan;
  engine::Ref<engine::Text> costText;
  engine::Ref<engine::Text> maxText;
  // Its click is bound to BuyUpgrade by the scene.
  engine::Ref<engine::Button> upgradeButton;
  engine::Ref<engine::Button> rewardedButton;
  int cost = 0;
  // Raised after any purchase: every upgrade button of the scene refreshes on it.
  inline static engine::OwnedEvent<UpgradeButton> onClickButton;

  UpgradeButton() = default;
  UpgradeButton(const UpgradeButton&) = default;
  ~UpgradeButton() override = default;

  void BuyUpgrade();
  void Refresh();
  // Usable or not, shown by the alpha of the button's active labels and images.
  static void ButtonActive(engine::Button* button, bool activeState);

  // Drops the listeners of the previous scene's buttons; all Awakes of a scene run before
  // its first Start, so this scene's subscriptions come after.
  void Awake() override;
  void Start() override;

 private:
  engine::MemberConnection<> onClickButtonConnection_;
  engine::MemberConnection<> onUpdateMoneyConnection_;
};

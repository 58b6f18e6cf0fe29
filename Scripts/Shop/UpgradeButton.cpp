#include "Scripts/Shop/UpgradeButton.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Utils/AbbrevationUtility.h"

namespace {

constexpr float kUnusableAlpha = 0.6f;

// At or under an object with the free button's tag, up to the paid button itself: the free
// button's own label keeps its strength with it.
bool UnderRewardedButton(const engine::Component& graphic, const engine::Transform& root) {
  for (const engine::Transform* t = &graphic.transform(); t != nullptr; t = t->parent()) {
    if (t->gameObject().CompareTag(UpgradeButton::kRewardedButtonTag)) return true;
    if (t == &root) break;
  }
  return false;
}

template <class GraphicT>
void SetAlphaUnder(engine::Button& button, float alpha) {
  for (GraphicT* graphic : button.gameObject().GetComponentsInChildren<GraphicT>()) {
    if (!UnderRewardedButton(*graphic, button.transform())) graphic->SetAlpha(alpha);
  }
}

// After the level end the money no longer changes, so nothing can be paid for.
bool CanPay(const GameManager* game, int cost) {
  return game != nullptr && !game->levelEnd && game->allMoney >= static_cast<float>(cost);
}

}  // namespace

void UpgradeButton::Awake() { onClickButton.Clear(); }

void UpgradeButton::Start() {
  Refresh();
  onClickButtonConnection_ = onClickButton.Subscribe([this] { Refresh(); });
  onUpdateMoneyConnection_ = GameManager::onUpdateMoney.Subscribe([this] { Refresh(); });
  if (rewardedButton) {
    rewardedButton->onClick.AddListener([this] {
      if (DataManager* data = DataManager::Instance()) data->AddRewardedLevel(upgradeType);
    });
    rewardedButton->onClick.AddListener([this] { Refresh(); });
  }
}

void UpgradeButton::Refresh() {
  const DataManager* data = DataManager::Instance();
  if (data == nullptr) return;
  cost = data->GetCost(upgradeType);
  if (costText) costText->text = AbbrevationUtility::AbbreviateNumber(static_cast<float>(cost));
  const GameManager* game = GameManager::Instance();
  ButtonActive(upgradeButton.get(), CanPay(game, cost));
}

void UpgradeButton::BuyUpgrade() {
  DataManager* data = DataManager::Instance();
  GameManager* game = GameManager::Instance();
  if (data == nullptr) return;
  // The price of the level actually bought, should the level have moved since the label
  // was drawn.
  cost = data->GetCost(upgradeType);
  if (CanPay(game, cost)) {
    data->AddLevel(upgradeType);
    game->UpdateMoney(-static_cast<float>(cost));
  }
  data->Save();
  onClickButton.Invoke();
}

void UpgradeButton::ButtonActive(engine::Button* button, bool activeState) {
  if (button == nullptr) return;
  button->interactable = activeState;
  const float alpha = activeState ? 1.f : kUnusableAlpha;
  SetAlphaUnder<engine::Text>(*button, alpha);
  SetAlphaUnder<engine::Image>(*button, alpha);
}

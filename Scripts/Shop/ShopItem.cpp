/*
 * Draws a shop card from isOpened, isPurchased and isEquipped. Start fills in the price and power
 * texts once, while UpdateItem switches the card's objects and has to be called again after a flag
 * changes.
 */
#include "Scripts/Shop/ShopItem.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Engine/UI/Outline.h"
#include "Engine/UI/Text.h"
#include "Scripts/Utils/AbbrevationUtility.h"
#include "Engine/Log/LogFormat.h"

namespace {

void Show(const engine::Ref<engine::GameObject>& obj, bool shown) {
  if (obj) obj->SetActive(shown);
}

}  // namespace

void ShopItem::Start() {
  if (moneyText) moneyText->text = AbbrevationUtility::AbbreviateNumber(static_cast<float>(price));
  if (powerPropertyText) powerPropertyText->text = "POWER " + engine::LogFormat::Float(powerPropertyFactor) + "X";
  UpdateItem();
}

void ShopItem::UpdateItem() {
  engine::Log::Info("UpdateItem");
  Show(closedItem, !isOpened);
  Show(openedItem, isOpened);
  if (!isOpened) return;
  // A card for sale shows its price and neither mark, whatever the scene left on.
  Show(moneyTextObj, !isPurchased);
  // At most one mark shows: a purchased card that is not equipped shows ownedTextObj, an equipped
  // one equippedTextObj.
  Show(ownedTextObj, isPurchased && !isEquipped);
  Show(equippedTextObj, isPurchased && isEquipped);
  if (!isPurchased) return;
  if (auto* outline = GetComponent<engine::Outline>()) outline->SetEnabled(isEquipped);
}

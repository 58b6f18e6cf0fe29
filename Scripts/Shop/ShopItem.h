#pragma once
// A shop card for an item priced in game money: locked, for sale, owned or equipped, as set
// in the scene.
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"

namespace engine {
class Text;
}

class ShopItem : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> thrownManPrefab;
  int price = 0;
  float powerPropertyFactor = 1.f;
  bool isPurchased = false;
  bool isEquipped = false;
  bool isOpened = false;
  engine::Ref<engine::GameObject> openedItem;
  engine::Ref<engine::GameObject> closedItem;
  engine::Ref<engine::GameObject> moneyTextObj;
  engine::Ref<engine::GameObject> ownedTextObj;
  engine::Ref<engine::GameObject> equippedTextObj;
  engine::Ref<engine::Text> moneyText;
  engine::Ref<engine::Text> powerPropertyText;

  ShopItem() = default;
  ShopItem(const ShopItem&) = default;
  ~ShopItem() override = default;

  // Shows the card's state; an equipped card has its outline (on the card's object) on.
  void UpdateItem();

  void Start() override;
};

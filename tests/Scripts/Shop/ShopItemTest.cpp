// Shop cards: the four looks of a card, chosen by its three flags, and its two labels.
#include "Scripts/Shop/ShopItem.h"

#include <gtest/gtest.h>

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Outline.h"
#include "Engine/UI/Text.h"
#include "tests/Scripts/Shop/ShopFixture.h"

namespace {

class ShopItemTest : public ShopFixture {
 protected:
  // The money, owned and equipped objects sit under the opened look, so hiding that hides them too
  // without changing their own flags. Start has not run yet when the card is returned.
  ShopItem* Card() {
    engine::GameObject* card = engine::GameObject::Create("ShopCard");
    auto* outline = card->AddComponent<engine::Outline>();
    outline->SetEnabled(false);
    auto* item = card->AddComponent<ShopItem>();
    item->openedItem = engine::GameObject::Create("Opened", &card->transform());
    item->closedItem = engine::GameObject::Create("Closed", &card->transform());
    item->moneyTextObj = engine::GameObject::Create("Money", &item->openedItem->transform());
    item->ownedTextObj = engine::GameObject::Create("Owned", &item->openedItem->transform());
    item->equippedTextObj = engine::GameObject::Create("Equipped", &item->openedItem->transform());
    item->moneyText = item->moneyTextObj->AddComponent<engine::Text>();
    item->powerPropertyText = item->openedItem->AddComponent<engine::Text>();
    return item;
  }
};

TEST_F(ShopItemTest, TheFlagsChooseWhatTheCardShows) {
  struct Shown {
    bool opened, closed, money, owned, equipped;
  };
  struct Case {
    const char* what;
    bool isOpened, isPurchased, isEquipped;
    Shown shown;
    // Expected state of the outline, which every case switches on first: only the owned look turns
    // it off.
    bool outline;
  };
  // Every part starts shown (and the outline on) to catch what a look leaves behind.
  const Case cases[] = {
      {"locked, whatever else", false, true, true, {false, true, true, true, true}, true},
      {"locked", false, false, false, {false, true, true, true, true}, true},
      {"for sale", true, false, false, {true, false, true, false, false}, true},
      {"for sale, marked equipped by mistake", true, false, true, {true, false, true, false, false}, true},
      {"equipped", true, true, true, {true, false, false, false, true}, true},
      {"owned", true, true, false, {true, false, false, true, false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShopItem* item = Card();
    for (auto* part : {&item->openedItem, &item->closedItem, &item->moneyTextObj, &item->ownedTextObj,
                       &item->equippedTextObj}) {
      (*part)->SetActive(true);
    }
    auto* outline = item->GetComponent<engine::Outline>();
    outline->SetEnabled(true);
    item->isOpened = c.isOpened;
    item->isPurchased = c.isPurchased;
    item->isEquipped = c.isEquipped;

    // No frame is stepped in this loop, so Start does not run and each case gets exactly one
    // UpdateItem, this one.
    item->UpdateItem();

    EXPECT_EQ(item->openedItem->activeSelf(), c.shown.opened);
    EXPECT_EQ(item->closedItem->activeSelf(), c.shown.closed);
    // For a locked card the table's three inner values go unchecked, since their parent is hidden
    // and their own flags do not matter.
    if (c.isOpened) {
      EXPECT_EQ(item->moneyTextObj->activeSelf(), c.shown.money);
      EXPECT_EQ(item->ownedTextObj->activeSelf(), c.shown.owned);
      EXPECT_EQ(item->equippedTextObj->activeSelf(), c.shown.equipped);
    }
    // activeInHierarchy also looks at the parents, so this is false for a locked card even though
    // the money object itself may still be active.
    EXPECT_FALSE(item->moneyTextObj->activeInHierarchy() && !c.isOpened) << "a locked card shows only its locked look";
    EXPECT_EQ(outline->enabled(), c.outline);
  }
  // Each call logs one line, so six cases give six.
  EXPECT_EQ(driver->log().Count("UpdateItem"), 6);
}

TEST_F(ShopItemTest, StartWritesThePriceAndThePowerFactor) {
  struct Case {
    int price;
    float factor;
    const char* priceLabel;
    const char* powerLabel;
  };
  // Thousands and millions are shortened, 1500 to 1.5K and 2500000 to 2.5M, while 40 stays plain;
  // a whole factor loses its decimals, so 2.f reads 2X.
  const Case cases[] = {
      {1500, 1.5f, "1.5K", "POWER 1.5X"},
      {40, 2.f, "40", "POWER 2X"},
      {2500000, 1.25f, "2.5M", "POWER 1.25X"},
  };
  for (const Case& c : cases) {
    ShopItem* item = Card();
    item->price = c.price;
    item->powerPropertyFactor = c.factor;
    item->isOpened = true;
    // The first step runs Start, which reads the fields, so they must be filled in before it.
    driver->Step();
    EXPECT_EQ(item->moneyText->text, c.priceLabel);
    EXPECT_EQ(item->powerPropertyText->text, c.powerLabel);
    EXPECT_TRUE(item->moneyTextObj->activeSelf()) << "the card's state is shown at start";
  }
}

}  // namespace

// Upgrade buttons: money is spent only when it covers the price of the next level, every
// press saves, the free button raises its level without paying, and the paid button shows
// whether it is usable while the free button inside it keeps full strength.
#include "Scripts/Shop/UpgradeButton.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scripts/Progress/SavedKeys.h"
#include "Scripts/Utils/AbbrevationUtility.h"
#include "tests/Scripts/Shop/ShopFixture.h"

namespace {

using Type = DataManager::UpgradeType;

// The paid button with an icon and the cost label, and the free button (tagged) with its
// own label inside it.
struct UpgradeButtonParts {
  UpgradeButton* upgrade = nullptr;
  engine::Image* paidImage = nullptr;
  engine::Image* icon = nullptr;
  engine::Text* costLabel = nullptr;
  engine::Image* freeImage = nullptr;
  engine::Text* freeLabel = nullptr;

  // Only builds: Start runs at the next step, so a test can set money first or create several
  // buttons before any of them starts.
  static UpgradeButtonParts Build(Type type) {
    UpgradeButtonParts p;
    engine::GameObject* paid = engine::GameObject::Create("UpgradeButton");
    p.paidImage = paid->AddComponent<engine::Image>();
    auto* paidButton = paid->AddComponent<engine::Button>();
    p.icon = engine::GameObject::Create("Icon", &paid->transform())->AddComponent<engine::Image>();
    p.costLabel = engine::GameObject::Create("CostText", &paid->transform())->AddComponent<engine::Text>();
    engine::GameObject* free = engine::GameObject::Create("RewardedButton", &paid->transform());
    // The tag is set before UpgradeButton is added, so it is in place whenever the component looks
    // for the part to leave at full strength.
    free->tag = UpgradeButton::kRewardedButtonTag;
    p.freeImage = free->AddComponent<engine::Image>();
    auto* freeButton = free->AddComponent<engine::Button>();
    p.freeLabel = engine::GameObject::Create("Label", &free->transform())->AddComponent<engine::Text>();

    p.upgrade = paid->AddComponent<UpgradeButton>();
    p.upgrade->upgradeType = type;
    p.upgrade->costText = p.costLabel;
    p.upgrade->upgradeButton = paidButton;
    p.upgrade->rewardedButton = freeButton;
    // Only the paid button is wired by hand. Nothing here gives the free button a listener, though
    // the tests press it, so that one must come from the component.
    paidButton->onClick.AddListener([u = p.upgrade] { u->BuyUpgrade(); });
    return p;
  }
  engine::Button& paid() const { return *upgrade->upgradeButton; }
  engine::Button& free() const { return *upgrade->rewardedButton; }
};

class UpgradeButtonTest : public ShopFixture {
 protected:
  UpgradeButtonParts Started(Type type) {
    UpgradeButtonParts p = UpgradeButtonParts::Build(type);
    driver->Step();
    return p;
  }
  static void ExpectPaidAlpha(const UpgradeButtonParts& p, float alpha) {
    EXPECT_FLOAT_EQ(p.paidImage->color.a, alpha);
    EXPECT_FLOAT_EQ(p.icon->color.a, alpha);
    EXPECT_FLOAT_EQ(p.costLabel->color.a, alpha);
    EXPECT_FLOAT_EQ(p.freeImage->color.a, 1.f) << "the free button keeps its strength";
    EXPECT_FLOAT_EQ(p.freeLabel->color.a, 1.f) << "and so does its label";
  }
};

TEST_F(UpgradeButtonTest, ExactlyTheCostBuysTheLevelSavesItAndLeavesTheButtonUnusable) {
  const int price = data->GetCost(Type::addMan);
  // With money equal to the cheaper price, the merge button must stay unusable throughout; this
  // guards that premise should the costs change.
  ASSERT_LT(price, data->GetCost(Type::mergeMan));
  game->allMoney = static_cast<float>(price);
  // One scene's buttons: all created before either starts.
  UpgradeButtonParts add = UpgradeButtonParts::Build(Type::addMan);
  UpgradeButtonParts merge = UpgradeButtonParts::Build(Type::mergeMan);
  driver->Step();
  ASSERT_TRUE(add.paid().interactable);
  ExpectPaidAlpha(add, 1.f);
  EXPECT_EQ(add.costLabel->text, AbbrevationUtility::AbbreviateNumber(static_cast<float>(price)));

  add.paid().OnPointerClick();

  EXPECT_EQ(data->addHumanIndex, 2);
  EXPECT_FLOAT_EQ(game->allMoney, 0.f);
  // Read from the store itself, so this proves the save and not just the value in memory.
  EXPECT_EQ(store().GetInt(SavedKeys::addHumanIndex.name), 2);
  // The cost has moved on to the next level, which is dearer; with no money left the button dims
  // to 0.6.
  EXPECT_EQ(add.upgrade->cost, data->GetCost(Type::addMan));
  EXPECT_GT(add.upgrade->cost, price);
  EXPECT_EQ(add.costLabel->text, AbbrevationUtility::AbbreviateNumber(static_cast<float>(add.upgrade->cost)));
  EXPECT_FALSE(add.paid().interactable);
  ExpectPaidAlpha(add, 0.6f);
  EXPECT_FALSE(merge.paid().interactable);
  ExpectPaidAlpha(merge, 0.6f);
  // Zero is a marker: a refresh has to put the real cost back. The paid button is then made usable
  // by force so that the press reaches it, with no money to buy anything.
  merge.upgrade->cost = 0;
  add.paid().interactable = true;
  add.paid().OnPointerClick();  // cannot pay: raises only onClickButton
  EXPECT_EQ(merge.upgrade->cost, data->GetCost(Type::mergeMan)) << "every upgrade button refreshes after a press";

  // Money was 0, so this brings it to exactly the cost, which is enough: the limit is inclusive.
  game->UpdateMoney(static_cast<float>(add.upgrade->cost));
  EXPECT_TRUE(add.paid().interactable) << "money coming in refreshes the buttons";
}

TEST_F(UpgradeButtonTest, APressThatCannotBePaidBuysNothingButStillSaves) {
  struct Case {
    const char* what;
    float moneyBelowCost;
    bool levelOver;
  };
  const Case cases[] = {
      {"money dropped below the cost since the button was drawn", 1.f, false},
      {"the level is over: money can no longer change", 0.f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UpgradeButtonParts p = Started(Type::income);
    const int price = data->GetCost(Type::income);
    // Undone from the case before, because money cannot change while the level is over and the
    // next line must set it.
    game->levelEnd = false;
    // UpdateMoney adds a difference. The first case leaves the money 1 below the price, so the
    // second adds 1 and starts at the exact price again.
    game->UpdateMoney(static_cast<float>(price) - game->allMoney);
    ASSERT_TRUE(p.paid().interactable);
    game->allMoney -= c.moneyBelowCost;  // no event: the button still shows usable
    game->levelEnd = c.levelOver;
    const float money = game->allMoney;
    const int before = data->incomeIndex;
    // Setting a value and deleting its key turns the store into a detector: the key reads 4 again
    // only if the press saved.
    data->bombCubeCount = 4;  // written by every save
    store().DeleteKey(SavedKeys::bombCubeCount.name);

    p.paid().OnPointerClick();

    EXPECT_EQ(data->incomeIndex, before);
    EXPECT_FLOAT_EQ(game->allMoney, money);
    EXPECT_EQ(store().GetInt(SavedKeys::bombCubeCount.name), 4) << "saved anyway";
    // In the second case the money does cover the price, so the refresh must take the level's end
    // into account as well.
    EXPECT_FALSE(p.paid().interactable) << "refreshed: it cannot buy now";
  }
}

TEST_F(UpgradeButtonTest, TheFreeButtonRaisesItsLevelWithoutPayingAndSavesLater) {
  struct Case {
    Type type;
    int DataManager::*level;
    // Levels gained from one free press: three for addMan, one for mergeMan and none for income,
    // whose button leaves both level and income as they were.
    int raisedBy;
  };
  const Case cases[] = {
      {Type::addMan, &DataManager::addHumanIndex, 3},
      {Type::mergeMan, &DataManager::mergeHumanIndex, 1},
      {Type::income, &DataManager::incomeIndex, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    UpgradeButtonParts p = Started(c.type);
    game->allMoney = 1000.f;
    const int before = data->*c.level;
    const float incomeBefore = data->income;

    p.free().OnPointerClick();

    EXPECT_EQ(data->*c.level, before + c.raisedBy);
    EXPECT_FLOAT_EQ(data->income, incomeBefore);
    EXPECT_FLOAT_EQ(game->allMoney, 1000.f);
    EXPECT_EQ(p.upgrade->cost, data->GetCost(c.type)) << "refreshed";
    EXPECT_EQ(p.costLabel->text, AbbrevationUtility::AbbreviateNumber(static_cast<float>(p.upgrade->cost)));
    EXPECT_FALSE(store().HasKey(SavedKeys::addHumanIndex.name)) << "written with the next save";
  }
}

TEST_F(UpgradeButtonTest, ButtonsOfAGoneSceneNoLongerRefresh) {
  UpgradeButtonParts old = Started(Type::addMan);
  engine::GameObject* oldObj = &old.upgrade->gameObject();
  engine::Destroy(oldObj);
  // The step lets the destruction finish, so the old button is really gone when the events below
  // are raised.
  driver->Step();
  UpgradeButtonParts now = Started(Type::mergeMan);
  // A million more than covers the merge price, so the press goes through and the level check
  // below also shows that the remaining button still works.
  game->UpdateMoney(1e6f);      // onUpdateMoney with the old button gone
  now.paid().OnPointerClick();  // and onClickButton
  EXPECT_EQ(data->mergeHumanIndex, 2);
}

}  // namespace

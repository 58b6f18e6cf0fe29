/*
 * Drives the UI manager inside a real level scene and checks what it leaves on the canvas: texts,
 * colours, scales and which panels are open. Most tests call a manager method directly, run the
 * game clock past an animation or a delay, and then read the canvas; those about taking or
 * declining a reward tap the published points instead. The waits are part of the checks, since
 * panels pop in, close and follow one another on timers. Random rewards are rolled from fixed
 * seeds, so a run always sees the same rolls.
 */
#include "Scripts/UI/UIManager.h"

#include <gtest/gtest.h>

#include <set>

#include "Engine/Core/Random.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/Text.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Services/FirebaseRemoteConfig.h"
#include "Scripts/UI/Panel.h"
#include "Scripts/Upgrade/GunManager.h"
#include "tests/Content/Sections/LevelSceneFixture.h"

namespace {

class UIManagerTest : public LevelSceneFixture {
 protected:
  // The scene has to be entered before the managers are fetched. The fatal check on the manager
  // keeps the test bodies from running with a null pointer.
  void SetUp() override {
    Enter();
    ui = UIManager::Instance();
    ASSERT_NE(ui, nullptr);
    canvas = CanvasManager::Instance();
  }
  // The path is taken from the panel's own transform and has to lead to an object with a text, as
  // the result is used without a check.
  std::string PanelText(engine::GameObject* panel, const char* path) const {
    return panel->transform().Find(path)->gameObject().GetComponent<engine::Text>()->text;
  }
  UIManager* ui = nullptr;
  CanvasManager* canvas = nullptr;
};

// The levels sit on both sides of a change of words: 5 and 6 differ, and so do 19 and 20. From 20
// on the last greeting stays, so level 30 must not run past the end of the list.
TEST_F(UIManagerTest, TheNewCubePanelPraisesByLevel) {
  const struct {
    int level;
    const char* greeting;
  } cases[] = {{5, "NICE!"}, {6, "GOOD JOB!"}, {19, "YOU ARE NOT HUMAN!"}, {20, "GOD LEVEL!"}, {30, "GOD LEVEL!"}};
  for (const auto& c : cases) {
    ui->OpenNewCubeUIObj("32", engine::Color::red, c.level);
    EXPECT_EQ(PanelText(canvas->newCubePanel.get(), "GreetingText"), c.greeting) << c.level;
  }
}

// The count in the label goes on rising, while the word stops at its last step: 12 still reads the
// word of 10.
TEST_F(UIManagerTest, ComboWordsAndCounts) {
  const struct {
    int combo;
    const char* word;
  } cases[] = {{3, "GOOD!"}, {10, "WONDERFUL!"}, {12, "WONDERFUL!"}};
  for (const auto& c : cases) {
    ui->CreateComboTextObj({0.f, 1.f, 5.f}, c.combo);
    engine::GameObject* label = engine::GameObject::Find("ComboText(Clone)");
    ASSERT_NE(label, nullptr);
    const auto texts = label->GetComponentsInChildren<engine::Text>();
    EXPECT_EQ(texts[0]->text, c.word);
    EXPECT_EQ(texts[1]->text, std::to_string(c.combo) + "X COMBO");
    // Removed at once and not at the end of a frame, because the next case looks up its label by
    // the same name and could otherwise find this one.
    engine::DestroyImmediate(label);
  }
}

// Measured from the first rise, the second comes at 0.1 s, the peak is read at 0.25 s and the rest
// scale at 0.5 s. The text has to follow the second rise at once even though the running punch is
// not restarted.
TEST_F(UIManagerTest, TwoCountRisesInQuickSuccessionGiveOnePunchAndShowTheLastValue) {
  game.driver.RunSeconds(0.5f);  // the level start's own punch is over
  engine::Transform& label = canvas->cubeCountText->transform();
  const engine::Vector3 rest = label.localScale();
  ui->UpdateCubeCountUI(6, true);
  game.driver.RunSeconds(0.1f);
  ui->UpdateCubeCountUI(7, true);
  EXPECT_EQ(canvas->cubeCountText->text, "7");
  game.driver.RunSeconds(0.15f);
  const float peak = label.localScale().x;
  game.driver.RunSeconds(0.25f);
  EXPECT_GT(peak, rest.x + 0.1f);
  EXPECT_NEAR(label.localScale().x, rest.x, 1e-3f);  // no second punch started at 0.1 s
}

// Going from 0 to 1 takes the button through both states. The 0.2 s lets the icon's alpha settle,
// at 0.75 for an empty count and 1 otherwise.
TEST_F(UIManagerTest, SpecialButtonsFollowTheirCounts) {
  for (const int count : {0, 1}) {
    ui->UpdateRainbowCountUI(count);
    game.driver.RunSeconds(0.2f);
    EXPECT_EQ(canvas->rainbowCubeButton->interactable, count > 0);
    EXPECT_NEAR(canvas->rainbowButtonCubeIcon->color.a, count > 0 ? 1.f : 0.75f, 1e-3f);
    EXPECT_EQ(canvas->rainbowCountText->text, std::to_string(count));
  }
}

// The close is interrupted after 0.1 s. Reopening restarts the pop from a scale of 0.2, and a
// close still alive would switch the panel and the fade off within the 0.6 s that follow.
TEST_F(UIManagerTest, OpeningAPanelDuringItsCloseCancelsTheClose) {
  engine::GameObject* panel = canvas->newGunPanel.get();
  ui->OpenUIObj(panel, true);
  game.driver.RunSeconds(0.6f);
  ui->CloseUIObj(panel, true);
  game.driver.RunSeconds(0.1f);
  ui->OpenUIObj(panel, true);
  EXPECT_NEAR(panel->transform().localScale().x, 0.2f, 1e-4f);
  game.driver.RunSeconds(0.6f);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(canvas->fadePanel->activeSelf());
  EXPECT_NEAR(panel->transform().localScale().x, 1.f, 1e-4f);
}

// 0.2 is the scale a panel pops in from, so finding it there means it was caught at the start of
// its opening, and the rest scale is taken as 1. A scale of 0.3 is believed and kept, so small
// panels are not blown up.
TEST_F(UIManagerTest, ARestScaleCaughtShrunkIsTheUnitScale) {
  const struct {
    float scale, rest;
  } cases[] = {{0.3f, 0.3f}, {0.2f, 1.f}};
  for (const auto& c : cases) {
    engine::GameObject* obj = engine::GameObject::Create("Panel", &canvas->transform());
    obj->transform().SetLocalScale(engine::Vector3::one * c.scale);
    EXPECT_FLOAT_EQ(ui->GetUIPanelRestScale(*obj).x, c.rest) << c.scale;
  }
}

TEST_F(UIManagerTest, TheNewCubeRewardStaysWithinItsTableWithAndWithoutTheBombFlag) {
  FirebaseRemoteConfig* flags = FirebaseRemoteConfig::Instance();  // the boot scene's holder
  ASSERT_NE(flags, nullptr);
  for (const bool moreBombs : {false, true}) {
    flags->isMoreBombRewardVersion = moreBombs;
    int maxRainbow = 0, maxBomb = 0;
    // With 300 fixed seeds the maxima below are both a limit and a value really reached: a roll
    // beyond the table or a row that never comes up would fail. The minimum is checked for each
    // roll, so no panel offers an empty reward.
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
      engine::Random::Shared().Seed(seed);
      ui->SetNewCubePanelRewards();
      EXPECT_GE(ui->newCubePanelRainbowCubeRewardCount + ui->newCubePanelBombCubeRewardCount, 1);
      maxRainbow = std::max(maxRainbow, ui->newCubePanelRainbowCubeRewardCount);
      maxBomb = std::max(maxBomb, ui->newCubePanelBombCubeRewardCount);
    }
    EXPECT_EQ(maxRainbow, 1) << moreBombs;
    EXPECT_EQ(maxBomb, moreBombs ? 3 : 2) << moreBombs;
  }
  // The flag sits on a shared instance, so it is put back to off at the end.
  flags->isMoreBombRewardVersion = false;
}

TEST_F(UIManagerTest, DecliningTheNewCubeWithoutAFloorRiseOpensNothingElse) {
  // Declining may lead on to the smallest-cube panel only when this flag is set.
  control->canOpenMinCanOpenedCubeLevelPanel = false;
  ui->OpenNewCubeUIObj("32", engine::Color::red, 5);
  game.driver.RunSeconds(2.5f);
  game.driver.Tap(controls["newCubeDecline"]);
  // Longer than the delay of about 0.7 s with which the smallest-cube panel opens, so one that was
  // wrongly started would be on the screen by now.
  game.driver.RunSeconds(1.5f);
  EXPECT_FALSE(canvas->newCubePanel->activeSelf());
  EXPECT_FALSE(canvas->minCanOpenCubePanel->activeSelf());
  EXPECT_FALSE(canvas->fadePanel->activeSelf());
}

TEST_F(UIManagerTest, TheRewardListShowsTheLastRollOnlyRainbowFirstWithItsCounts) {
  FirebaseRemoteConfig* flags = FirebaseRemoteConfig::Instance();
  ASSERT_NE(flags, nullptr);
  flags->isMoreBombRewardVersion = true;
  const engine::Transform& content = ui->newCubeRewardContent->transform();
  bool sawBoth = false;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    engine::Random::Shared().Seed(seed);
    ui->SetNewCubePanelRewards();
    ui->SetNewCubePanelRewards();  // a second roll replaces the first one's items
    // A frame passes before the children are read, so items thrown away by the second roll are
    // gone from the list.
    game.driver.Step();
    const int rainbow = ui->newCubePanelRainbowCubeRewardCount, bomb = ui->newCubePanelBombCubeRewardCount;
    std::vector<std::pair<std::string, std::string>> shown;  // item name, count label
    for (const engine::Transform* item : content.children()) {
      shown.emplace_back(item->gameObject().name,
                         item->gameObject().GetComponentInChildren<engine::Text>(true)->text);
    }
    // Built from the counts of the last roll: rainbow before bomb, and nothing for a count of
    // zero. A roll of one rainbow and two bombs gives two items labelled "1" and "2".
    std::vector<std::pair<std::string, std::string>> expected;
    if (rainbow > 0) expected.emplace_back("GiftRainbowCubeUIObj(Clone)", std::to_string(rainbow));
    if (bomb > 0) expected.emplace_back("GiftBombCubeUIObj(Clone)", std::to_string(bomb));
    EXPECT_EQ(shown, expected) << seed;
    sawBoth = sawBoth || expected.size() == 2;
  }
  // At least one seed has to give both kinds, or the order of the two items would never have been
  // tested.
  EXPECT_TRUE(sawBoth);
  flags->isMoreBombRewardVersion = false;
}

TEST_F(UIManagerTest, APanelOpenedTwiceGrantsItsRewardOnceAndTakingItOpensNothingElse) {
  control->canOpenMinCanOpenedCubeLevelPanel = true;  // only declining may lead on
  ui->OpenNewCubeUIObj("32", engine::Color::red, 5);
  // The second opening rolls again, so the counts read next are those of this roll. The first roll
  // must not be added to them when the reward is taken.
  ui->OpenNewCubeUIObj("64", engine::Color::red, 6);
  const int rainbow = ui->newCubePanelRainbowCubeRewardCount, bomb = ui->newCubePanelBombCubeRewardCount;
  const std::size_t rainbowBefore = control->cubeListRainbow.size(), bombBefore = control->cubeListBomb.size();
  game.driver.RunSeconds(0.6f);
  game.driver.Tap(controls["newCubeAccept"]);
  game.driver.RunSeconds(1.5f);
  EXPECT_EQ(control->cubeListRainbow.size(), rainbowBefore + static_cast<std::size_t>(rainbow));
  EXPECT_EQ(control->cubeListBomb.size(), bombBefore + static_cast<std::size_t>(bomb));
  // Taking the reward clears the counts, so nothing is left over for another press to grant.
  EXPECT_EQ(ui->newCubePanelRainbowCubeRewardCount + ui->newCubePanelBombCubeRewardCount, 0);
  EXPECT_FALSE(canvas->newCubePanel->activeSelf());
  EXPECT_FALSE(ui->newCubeNoThanksButton->gameObject().activeSelf());
  EXPECT_FALSE(canvas->minCanOpenCubePanel->activeSelf());
  EXPECT_FALSE(canvas->fadePanel->activeSelf());
}

TEST_F(UIManagerTest, TheNewGunPanelShowsTheNewModelsIconAndBothModelsBonuses) {
  // The test needs three models: the first pair for the bonuses, the second for a change of icon.
  ASSERT_TRUE(control->gunManager);
  const auto& guns = control->gunManager->gunPrefabs;
  ASSERT_GE(guns.size(), 3u);
  const Panel* panel = canvas->newGunPanel->GetComponent<Panel>();
  ui->OpenNewGunPanel(guns[0].get(), guns[1].get());
  EXPECT_EQ(panel->newGunIcon->sprite, guns[1]->gunIcon);
  EXPECT_EQ(panel->infoText->text, "LEVEL 2 GUN");
  // Turns a bonus into the text the panel should show by cutting the trailing zeros and then a
  // bare point. 1.5 goes from "1.500000" to "+1.5", and 2 goes from "2.000000" through "2." to
  // "+2".
  const auto bonus = [](float v) {
    std::string s = std::to_string(v);  // "1.500000": the panel must not show the zeros
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return "+" + s;
  };
  const struct {
    const engine::Ref<engine::Text>& label;
    float value;
  } cases[] = {
      {panel->newGunPanelFireRateText1, guns[0]->fireRateBoostValue},
      {panel->newGunPanelFireRateText2, guns[1]->fireRateBoostValue},
      {panel->newGunPanelDamageText1, guns[0]->damageBoostValue},
      {panel->newGunPanelDamageText2, guns[1]->damageBoostValue},
      {panel->newGunPanelFireRangeText1, guns[0]->fireRangeBoostValue},
      {panel->newGunPanelFireRangeText2, guns[1]->fireRangeBoostValue},
  };
  for (const auto& c : cases) EXPECT_EQ(c.label->text, bonus(c.value)) << c.label->gameObject().name;
  // Each model has its own icon, so a later announcement shows the later model.
  ui->OpenNewGunPanel(guns[1].get(), guns[2].get());
  EXPECT_EQ(panel->newGunIcon->sprite, guns[2]->gunIcon);
  // Without two different icons the check above would pass even if the panel never changed its
  // picture.
  EXPECT_NE(guns[1]->gunIcon, guns[2]->gunIcon);
}

TEST_F(UIManagerTest, TheSmallestCubePanelShowsBothCubesInTheirColours) {
  control->canOpenMinCanOpenedCubeLevelPanel = true;
  // The floors are fractional and only their whole part counts: 1.75 gives level 1 and 3.5 gives
  // level 3. The labels are powers of two, so level 1 reads 2 and level 3 reads 8.
  control->lastMinCanOpenCubeLevel = 1.75f;  // whole levels: 1 and 3
  control->minCanOpenCubeLevel2 = 3.5f;
  ui->OpenMinOpenedCubeLevelPanel();
  // The panel opens with a delay: it is still closed at 0.65 s and open at 0.75 s.
  game.driver.RunSeconds(0.65f);
  EXPECT_FALSE(canvas->minCanOpenCubePanel->activeSelf());
  game.driver.RunSeconds(0.1f);
  ASSERT_TRUE(canvas->minCanOpenCubePanel->activeSelf());
  const Panel* panel = canvas->minCanOpenCubePanel->GetComponent<Panel>();
  const struct {
    const engine::GameObject* cube;
    int level;
    const char* label;
  } cases[] = {{panel->cubeObj1.get(), 1, "2"}, {panel->cubeObj2.get(), 3, "8"}};
  for (const auto& c : cases) {
    // Levels count from 1 and the prefab list from 0, hence the minus one.
    EXPECT_EQ(c.cube->GetComponent<engine::Image>()->color, control->cubePrefabList[c.level - 1]->color()) << c.level;
    const auto labels = c.cube->GetComponentsInChildren<engine::Text>(true);
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text, c.label);
    EXPECT_EQ(labels[1]->text, c.label);
  }
  EXPECT_EQ(panel->infoText->text, "The smallest cube in the game is now 8");
}

}  // namespace


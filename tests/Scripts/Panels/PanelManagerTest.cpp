// Back navigation: the back key closes the open pop-up panels newest first, does nothing
// while the run is under way, and quits (with the progress saved) when none is open.
#include "Scripts/Panels/PanelManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Device/Application.h"
#include "Engine/Storage/SettingsStore.h"
#include "Engine/UI/Button.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Panels/PopUpPanel.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Progress/SavedKeys.h"
#include "Scripts/Sections/GeneralControl.h"
#include "tests/Scripts/Flow/GameTestDriver.h"

namespace {

// A fresh engine with one manager and three closed pop-ups for each test. The driver is declared
// first, so it is built before the constructor body creates any object in it and is destroyed
// after the plain pointers below it.
class PanelManagerTest : public ::testing::Test {
 protected:
  PanelManagerTest() {
    engine::Log::SetEchoToStderr(false);
    manager = engine::GameObject::Create("PanelManager")->AddComponent<PanelManager>();
    for (const char* name : {"PanelA", "PanelB", "PanelC"}) {
      engine::GameObject* panel = engine::GameObject::Create(name);
      panel->AddComponent<PopUpPanel>();
      // Closing the panel here must also leave the manager's list without it: the first test
      // expects the list to hold exactly the three panels it opens.
      panel->SetActive(false);
      panels.push_back(panel);
    }
  }
  ~PanelManagerTest() override { engine::Log::SetEchoToStderr(true); }

  // Names in the manager's own order, oldest opened first. An entry whose object is destroyed
  // reads "(gone)", so a leftover fails the comparison instead of being dereferenced.
  std::vector<std::string> Listed() const {
    std::vector<std::string> names;
    for (const auto& p : manager->popUpPanels) names.push_back(p ? p->name : "(gone)");
    return names;
  }
  // Goes by each panel's own flag and in creation order, so expected lists read A, B, C whatever
  // the opening order. A destroyed panel has to be taken out of panels before this is called.
  std::vector<std::string> Active() const {
    std::vector<std::string> names;
    for (const engine::GameObject* p : panels) {
      if (p->activeSelf()) names.push_back(p->name);
    }
    return names;
  }
  // The tests look at the result straight after this call, without a Step, so the press has to be
  // handled within it.
  void Back() { driver.PressKey(engine::KeyCode::Escape); }
  bool QuitAsked() { return driver.engine().application().quitRequested(); }

  engine::HeadlessDriver driver;
  PanelManager* manager = nullptr;
  std::vector<engine::GameObject*> panels;  // A, B, C
};

TEST_F(PanelManagerTest, BackClosesTheNewestPanelFirstAndQuitsOnceNoneIsOpen) {
  // Opened out of creation order on purpose: after C, the second press must close A and leave B,
  // where going by creation order would close B and leave A.
  panels[1]->SetActive(true);
  panels[0]->SetActive(true);
  panels[2]->SetActive(true);
  ASSERT_EQ(Listed(), (std::vector<std::string>{"PanelB", "PanelA", "PanelC"}));

  Back();
  EXPECT_EQ(Active(), (std::vector<std::string>{"PanelA", "PanelB"}));
  Back();
  EXPECT_EQ(Active(), (std::vector<std::string>{"PanelB"}));
  EXPECT_FALSE(QuitAsked());
  Back();
  EXPECT_TRUE(Active().empty());
  EXPECT_TRUE(Listed().empty());
  EXPECT_FALSE(QuitAsked()) << "the press that closed the last panel does not also quit";

  Back();
  EXPECT_TRUE(QuitAsked());
}

TEST_F(PanelManagerTest, PanelsClosedOtherwiseLeaveTheListAndAreNotClosedAgain) {
  panels[0]->SetActive(true);
  panels[1]->SetActive(true);
  // From here the list goes from A, B to A, back to A, B, then to B, and ends as B, A: closing
  // takes a panel out and reopening adds it at the end.
  panels[1]->SetActive(false);  // its own button
  panels[1]->SetActive(true);   // shown again: newest once more, listed once
  panels[0]->SetActive(false);
  panels[0]->SetActive(true);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"PanelB", "PanelA"}));

  // A panel hidden with its parent leaves the list too; one destroyed is no longer open.
  engine::GameObject* parent = engine::GameObject::Create("Parent");
  // C's own flag stays on when the parent is hidden, so the list has to follow whether the panel
  // is really shown, not just its own switch.
  panels[2]->transform().SetParent(&parent->transform());
  panels[2]->SetActive(true);
  parent->SetActive(false);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"PanelB", "PanelA"}));
  engine::Destroy(panels[0]);
  driver.Step();
  // Drops the pointer to the destroyed panel and shifts the others: from here panels[0] is B and
  // panels[1] is C.
  panels.erase(panels.begin());

  Back();
  EXPECT_FALSE(panels[0]->activeSelf()) << "B, now the newest open panel";
  EXPECT_FALSE(QuitAsked());
  // C still has its own flag on under the hidden parent, yet this press quits: a panel hidden that
  // way does not count as open.
  Back();
  EXPECT_TRUE(QuitAsked());
}

// With a backButton set, the manager must press that button and leave the closing to its listener.
// The counter tells a real press from a panel that was merely hidden.
TEST_F(PanelManagerTest, APanelWithItsOwnWayOutIsClosedThroughIt) {
  engine::GameObject* panel = panels[0];
  engine::GameObject* decline = engine::GameObject::Create("NoThanksButton", &panel->transform());
  auto* button = decline->AddComponent<engine::Button>();
  int pressed = 0;
  button->onClick.AddListener([&] {
    ++pressed;
    panel->SetActive(false);  // what its close does at the end of the animation
  });
  panel->GetComponent<PopUpPanel>()->backButton = button;
  // B opens first, so A is the newest and the one each press goes to until it closes.
  panels[1]->SetActive(true);
  panel->SetActive(true);

  // While the newest panel's button is hidden the press is used up: A stays open and B beneath it
  // is not closed in its place.
  decline->SetActive(false);  // shown only after a delay
  Back();
  EXPECT_EQ(pressed, 0);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"PanelB", "PanelA"})) << "nothing to press yet: it stays open";

  decline->SetActive(true);
  Back();
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(Active(), (std::vector<std::string>{"PanelB"}));
  Back();
  EXPECT_TRUE(Active().empty()) << "B has no way out of its own: hidden directly";
  EXPECT_FALSE(QuitAsked());
}

TEST_F(PanelManagerTest, BackDuringTheRunDoesNothing) {
  auto* control = engine::GameObject::Create("GeneralControl")->AddComponent<GeneralControl>();
  // Both components are disabled so that their own updates leave alone the fields each case sets
  // by hand.
  control->SetEnabled(false);
  auto* game = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
  game->SetEnabled(false);
  struct Case {
    GeneralControl::SectionType section;
    bool startRun;
    bool levelEnd;
    bool blocked;
  };
  // Back is blocked in the first row only, with the run section, startRun set and levelEnd clear.
  // The next two rows each change one of those flags, and either change is enough to let the key
  // through.
  const Case cases[] = {
      {GeneralControl::SectionType::RunSection, true, false, true},
      {GeneralControl::SectionType::RunSection, true, true, false},    // the run is over: the level-end panels
      {GeneralControl::SectionType::RunSection, false, false, false},  // waiting for the start button
      {GeneralControl::SectionType::UpgradeSection, false, false, false},
      {GeneralControl::SectionType::MergeSection, false, false, false},
  };
  for (const Case& c : cases) {
    control->sectionType = c.section;
    control->startRun = c.startRun;
    game->levelEnd = c.levelEnd;
    // A panel is open for every row, so a press that gets through closes it and does not go on to
    // ask for a quit, which the last check of the test rules out.
    panels[0]->SetActive(true);
    Back();
    EXPECT_EQ(PanelManager::IsBackInputBlocked(), c.blocked) << static_cast<int>(c.section) << c.levelEnd;
    EXPECT_EQ(panels[0]->activeSelf(), c.blocked) << static_cast<int>(c.section) << c.levelEnd;
    // After the blocked row the panel is still open; closing it here makes the next row start with
    // a new opening.
    panels[0]->SetActive(false);
  }
  // The same blocked state with no panel open: the block has to cover the quit as well as the
  // closing.
  control->sectionType = GeneralControl::SectionType::RunSection;
  control->startRun = true;
  game->levelEnd = false;
  Back();
  EXPECT_FALSE(QuitAsked());
}

TEST_F(PanelManagerTest, AGoneManagerHearsNoMorePanels) {
  // Copied while the original is alive, so the copy must register itself and cannot lean on the
  // original's subscription, which has to end with the destroy.
  engine::GameObject* copy = engine::Instantiate(&manager->gameObject());
  engine::Destroy(&manager->gameObject());
  driver.Step();
  panels[0]->SetActive(true);  // must not reach the destroyed manager
  EXPECT_EQ(copy->GetComponent<PanelManager>()->popUpPanels.size(), 1u) << "the copy subscribed for itself";
}

// The whole way out on a level scene: the front-end answers the quit request with the
// engine's quit, which saves what the level holds.
TEST(PanelManagerQuitTest, BackWithNoPanelOpenQuitsWithTheProgressSaved) {
  engine::Log::SetEchoToStderr(false);
  GameTestDriver game;
  // Stored before Boot, which is expected to return this same level.
  game.store().SetInt("LEVELID", 2);
  ASSERT_EQ(game.Boot(), 2);
  engine::GameObject::Create("PanelManager")->AddComponent<PanelManager>();
  DataManager* data = DataManager::Instance();
  ASSERT_NE(data, nullptr);
  // Changed in memory only, with no Save call in the test, so the 7 can reach the file only
  // through the quit.
  data->addHumanIndex = 7;
  GameManager::Instance()->UpdateMoney(40.f);
  game.driver.Step();

  game.driver.PressKey(engine::KeyCode::Escape);
  ASSERT_TRUE(game.app().quitRequested());
  // The key press only raises the request; the test answers it here, as the front-end would.
  game.driver.engine().Quit();

  // Reads the file anew instead of asking the running store, which would hold the values even if
  // nothing had been written. Read-only, so the check does not alter the file.
  engine::SettingsStore reread(game.driver.dataFolder() / engine::SettingsStore::kFileName,
                              engine::SettingsStore::OpenMode::ReadOnly);
  EXPECT_EQ(reread.GetInt(SavedKeys::addHumanIndex.name), 7);
  EXPECT_EQ(reread.GetFloat(SavedKeys::allMoney.name), 40.f);
  EXPECT_TRUE(game.driver.log().Contains("quitting"));
  engine::Log::SetEchoToStderr(true);
}

}  // namespace

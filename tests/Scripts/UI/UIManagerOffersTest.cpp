// The reward offers and the level-success panel on the real level scenes, pressed at the
// published points: which offer and side button a scene shows for the saved progress, what
// taking or declining each leaves, the boost's countdown, the doubling of the carried cubes
// and the way on (through the rate-us panel where one waits), and the back key over them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Text.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/Progress/PlayerPrefsX.h"
#include "Scripts/Progress/SavedKeys.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Track/CubeUpPanel.h"
#include "Scripts/UI/Panel.h"
#include "Scripts/UI/UIManager.h"
#include "Scripts/Upgrade/GunManager.h"
#include "tests/Content/Sections/ControlLayout.h"
#include "tests/Scripts/Flow/GameTestDriver.h"

namespace {

using Prepare = std::function<void()>;

// One level scene entered with what `prepare` saved first (levels 1 to 3 switch: 1 nothing,
// 2 the infinite-cube offer, 3 the capacity offer and the rate-us panel).
class OfferScene {
 public:
  // The level is written before prepare runs and both before Boot, since the scene reads its saved
  // values while it loads. The managers are fetched afterwards because they belong to the booted
  // scene, and the tests read them only until the level changes. The check is an EXPECT because a
  // fatal assertion cannot be used in a constructor.
  explicit OfferScene(int level, const Prepare& prepare = {}) {
    game.store().SetInt("LEVELID", level);
    if (prepare) prepare();
    EXPECT_EQ(game.Boot(), level);
    ui = UIManager::Instance();
    canvas = CanvasManager::Instance();
    control = GeneralControl::Instance();
    game.driver.Step(3);
  }

  // A missing object counts as not shown. Only the object's own switch is read, so a hidden parent
  // does not make it false.
  bool Shown(const engine::Ref<engine::GameObject>& obj) const { return obj && obj->activeSelf(); }
  bool Shown(const engine::Ref<engine::Button>& button) const { return button && button->gameObject().activeSelf(); }
  // Taps the published point of the control, not the button object, so the press goes to whatever
  // lies on top there. A button that is not offered yet therefore gets nothing.
  void Press(const char* control) { game.driver.Tap(controls[control]); }
  // The runner section begins as after the start-run button, its black transition played.
  void BeginRun() {
    control->RunnerSection();
    game.driver.RunSeconds(0.8f);
  }
  // Keeps the order of the stack, since the doubling test compares the sequence and not just the
  // totals.
  std::vector<int> StackedLevels() const {
    std::vector<int> levels;
    for (const auto& cube : control->cubeListStacked) levels.push_back(cube->level);
    return levels;
  }

  ControlLayout controls;
  GameTestDriver game;
  UIManager* ui = nullptr;
  CanvasManager* canvas = nullptr;
  GeneralControl* control = nullptr;
};

// The switches are independent of each other: level 3 has two of them on, level 1 none. The tests
// below choose their level by this table.
TEST(UIManagerOffersTest, EachSceneReadsItsSwitchesFromItsLevelFile) {
  const struct {
    int level;
    bool capacity, infinite, rateUs;
  } cases[] = {{1, false, false, false}, {2, false, true, false}, {3, true, false, true}, {4, true, false, false}, {6, false, false, true}};
  for (const auto& c : cases) {
    OfferScene scene(c.level);
    EXPECT_EQ(scene.ui->isOpenCapacityOffer, c.capacity) << c.level;
    EXPECT_EQ(scene.ui->isOpenInfiniteCubeOffer, c.infinite) << c.level;
    EXPECT_EQ(scene.ui->isOpenRateUsPanel, c.rateUs) << c.level;
  }
}

// Two saved values and the scene's switch decide together. Four stars overrule both the switch and
// the flag; below that, the switch opens the panel and the flag alone is enough for the side
// button.
TEST(UIManagerOffersTest, TheCapacityOfferAndItsSideButtonFollowTheSwitchTheFlagAndTheStars) {
  const struct {
    int level;  // 3 switches the offer on, 1 off
    int stars;
    bool sideFlag;
    bool panel, side;
  } cases[] = {
      {3, 3, false, true, true},   // first showing: the side button comes with it
      {3, 4, true, false, false},  // four stars already: never again, whatever the flags
      {1, 4, true, false, false},
      {1, 3, true, false, true},   // an offer seen before: its side button in a scene without it
      {1, 3, false, false, false},
  };
  for (const auto& c : cases) {
    // The values are saved from inside the constructor, before the boot, so the scene starts with
    // them as if left by an earlier session.
    OfferScene scene(c.level, [&] {
      SavedKeys::Write(SavedKeys::starCapacityCount, c.stars);
      SavedKeys::Write(SavedKeys::canOpenCapacitySideButton, c.sideFlag);
    });
    scene.BeginRun();
    const std::string where = "level " + std::to_string(c.level) + ", " + std::to_string(c.stars) + " stars";
    EXPECT_EQ(scene.Shown(scene.canvas->capacityOfferPanel), c.panel) << where;
    EXPECT_EQ(scene.Shown(scene.canvas->fadePanel), c.panel) << where;
    EXPECT_EQ(scene.Shown(scene.canvas->capacitySideButton), c.side) << where;
    // Showing the panel raises the flag, so the first row ends true although it began false. In
    // the four-star rows the flag stays true while the button is hidden, so hiding it does not
    // clear the flag.
    EXPECT_EQ(scene.ui->canOpenCapacitySideButton, c.sideFlag || c.panel) << where;
  }
}

TEST(UIManagerOffersTest, TakingTheCapacityOfferGivesEveryBoxFourStarsForGood) {
  OfferScene scene(3);
  scene.BeginRun();
  ASSERT_TRUE(scene.Shown(scene.canvas->capacityOfferPanel));
  scene.Press("capacityAccept");
  scene.game.driver.RunSeconds(0.5f);
  EXPECT_FALSE(scene.Shown(scene.canvas->capacityOfferPanel));
  EXPECT_FALSE(scene.Shown(scene.canvas->fadePanel));
  EXPECT_FALSE(scene.Shown(scene.canvas->capacitySideButton));
  EXPECT_TRUE(GameManager::Instance()->hasWatchedRewardedAd);
  // The grant has to reach the spawners already in the scene, both in their count and in the
  // number of star images on their panels, and not just the saved value.
  const auto spawners = engine::Engine::Current().FindObjectsOfType<CubeSpawner>(true);
  ASSERT_FALSE(spawners.empty());
  for (const CubeSpawner* spawner : spawners) {
    EXPECT_EQ(spawner->upgradeCapacityCount, 4);
    ASSERT_TRUE(spawner->cubeUpPanelObj);
    EXPECT_EQ(spawner->cubeUpPanelObj->GetComponent<CubeUpPanel>()->starFillImageList.size(), 4u);
  }
  // The saved key is read straight after this explicit save, which ties the stored value to the
  // count the offer has just changed.
  DataManager::Instance()->Save();
  EXPECT_EQ(SavedKeys::Read(SavedKeys::starCapacityCount), 4);
}

TEST(UIManagerOffersTest, ADeclinedCapacityOfferLeavesItsSideButtonUntilTheRunStarts) {
  OfferScene scene(3);
  scene.BeginRun();
  scene.Press("capacityDecline");  // not offered yet: the press lands on the panel
  EXPECT_TRUE(scene.Shown(scene.canvas->capacityOfferPanel));
  // The way out comes with a delay. The first press was too early and must have left the panel
  // open; after this wait the button is there and the same point declines the offer.
  scene.game.driver.RunSeconds(2.3f);
  ASSERT_TRUE(scene.Shown(scene.ui->capacityOfferNoThanksButton));
  scene.Press("capacityDecline");
  scene.game.driver.RunSeconds(0.5f);
  EXPECT_FALSE(scene.Shown(scene.canvas->capacityOfferPanel));
  EXPECT_FALSE(scene.Shown(scene.canvas->fadePanel));
  EXPECT_FALSE(scene.Shown(scene.ui->capacityOfferNoThanksButton));
  EXPECT_TRUE(scene.Shown(scene.canvas->capacitySideButton));
  EXPECT_FALSE(scene.control->startRun);

  // Declining must not start the run, so this tap is the one that does. The side button lasts only
  // until then.
  scene.game.driver.Tap({0.5f, 0.4f});  // the run's first tap
  ASSERT_TRUE(scene.control->startRun);
  scene.game.driver.RunSeconds(0.5f);
  EXPECT_FALSE(scene.Shown(scene.canvas->capacitySideButton));
  DataManager::Instance()->Save();
  // A declined offer keeps three stars and the raised flag, the state that gives a later scene its
  // side button, as in the fourth row of the table above.
  EXPECT_EQ(SavedKeys::Read(SavedKeys::starCapacityCount), 3);
  EXPECT_TRUE(SavedKeys::Read(SavedKeys::canOpenCapacitySideButton));
}

TEST(UIManagerOffersTest, TheCapacitySideButtonGrantsTheOfferWithoutItsPanel) {
  // Level 1 has the capacity offer switched off, so the side button can come only from the saved
  // flag.
  OfferScene scene(1, [] { SavedKeys::Write(SavedKeys::canOpenCapacitySideButton, true); });
  scene.BeginRun();
  ASSERT_TRUE(scene.Shown(scene.canvas->capacitySideButton));
  scene.Press("capacitySideButton");
  EXPECT_EQ(DataManager::Instance()->starCapacityCount, 4);
  EXPECT_FALSE(scene.Shown(scene.canvas->capacitySideButton));
  EXPECT_FALSE(scene.control->startRun) << "a press on the side button is not the run's first tap";
}

TEST(UIManagerOffersTest, TheInfiniteCubeBoostCountsDownThenRunsItsTimer) {
  OfferScene scene(2);
  // The offer is already open after the boot, with no BeginRun: it belongs to the merge section,
  // where the capacity offer waits for the runner section.
  ASSERT_TRUE(scene.Shown(scene.canvas->infiniteCubeBoostPanel));
  EXPECT_TRUE(scene.Shown(scene.canvas->infiniteCubeBoostSideButton));
  EXPECT_TRUE(scene.ui->canOpenInfiniteCubeSideButton);
  scene.game.driver.RunSeconds(0.5f);  // popped in
  scene.Press("infiniteAccept");
  const engine::Text& ready = *scene.canvas->infiniteCubeBoostActivePanelReadyText;
  EXPECT_TRUE(scene.Shown(scene.canvas->infiniteCubeBoostActivePanelObj));
  EXPECT_FALSE(scene.control->currentCubeObj) << "the held cube is put away for the countdown";
  // Sampled in the middle of each second; "GO!" holds 0.75 s before the boost.
  std::string seen;
  // The samples fall 0.5, 1.5, 2.5 and 3.5 s after the press. Half a second from each change, a
  // frame more or less cannot alter the text that is read.
  for (int second = 0; second < 4; ++second) {
    scene.game.driver.RunSeconds(second == 0 ? 0.5f : 1.f);
    seen += ready.text + " ";
  }
  EXPECT_EQ(seen, "3 2 1 GO! ");
  EXPECT_FALSE(scene.control->isActiveInfiniteCubeBoost);
  // "GO!" appears at 3 s and holds until 3.75 s. The sample at 3.5 s therefore still finds the
  // boost off, and this one at 3.8 s finds it on.
  scene.game.driver.RunSeconds(0.3f);  // 3.8 s after the press
  EXPECT_TRUE(scene.control->isActiveInfiniteCubeBoost);
  EXPECT_FALSE(ready.gameObject().activeSelf());
  EXPECT_TRUE(scene.Shown(scene.canvas->infiniteCubeBoostActivePanelTimerObj));
  EXPECT_FALSE(scene.Shown(scene.canvas->infiniteCubeBoostPanel));
  EXPECT_FALSE(scene.Shown(scene.canvas->infiniteCubeBoostSideButton));
  EXPECT_FALSE(scene.Shown(scene.canvas->fadePanel));

  // Long enough for the boost to run out by itself. The timer text must end on zero, with no
  // negative remainder from the last frame.
  scene.game.driver.RunSeconds(15.5f);
  EXPECT_FALSE(scene.control->isActiveInfiniteCubeBoost);
  EXPECT_FALSE(scene.Shown(scene.canvas->infiniteCubeBoostActivePanelObj));
  EXPECT_EQ(scene.canvas->infiniteCubeBoostActivePanelTimerText->text, "0.0");
}

// The value is rounded, not cut: 14.96 reads 15.0 and 9.04 reads 9.0. The last frame can overshoot
// to a small negative time such as -0.01, which has to read 0.0 without a minus sign.
TEST(UIManagerOffersTest, TheBoostTimerShowsOneDecimal) {
  OfferScene scene(1);
  const struct {
    float time;
    const char* shown;
  } cases[] = {{14.96f, "15.0"}, {9.04f, "9.0"}, {0.5f, "0.5"}, {-0.01f, "0.0"}};
  for (const auto& c : cases) {
    scene.ui->UpdateInfinitiCubeBoostTimerUI(c.time, false);
    EXPECT_EQ(scene.canvas->infiniteCubeBoostActivePanelTimerText->text, c.shown) << c.time;
  }
}

TEST(UIManagerOffersTest, DoublingTwinsEveryStackedCubeAndTheRunsSpecialCubesThenGoesOn) {
  OfferScene scene(1, [] {
    // The levels are deliberately unsorted, so a doubling that sorted or grouped the cubes would
    // give a different sequence from the one expected below.
    const std::vector<int> stacked = {1, 1, 2, 3, 1};
    PlayerPrefsX::SetIntArray("cubeStackedLevelOrderArray", stacked);
  });
  ASSERT_EQ(scene.StackedLevels(), (std::vector<int>{1, 1, 2, 3, 1}));
  // What the run collected: one rainbow cube, no bomb cube.
  scene.control->stackedRainbowCubeCount = 1;
  const std::size_t rainbowBefore = scene.control->cubeListRainbow.size();
  GameManager::Instance()->GameEnd(true);
  // Between the two delays: the panel is up after 1.2 s, while its way on comes only after 2.25 s.
  scene.game.driver.RunSeconds(1.2f);
  ASSERT_TRUE(scene.Shown(GameManager::Instance()->successPanel));
  EXPECT_FALSE(scene.Shown(scene.ui->successPanelNoThanksButton)) << "the way on shows after 2.25 s";
  std::vector<std::string> items;
  for (engine::Transform* item : scene.canvas->successPanelContent->transform().children()) {
    items.push_back(item->gameObject().name + " " + item->gameObject().GetComponentInChildren<engine::Text>()->text);
  }
  // The first item counts the five stacked cubes whatever their level, the second the single
  // rainbow cube. The bomb count is zero, so it gets no item at all.
  EXPECT_EQ(items, (std::vector<std::string>{"GiftCubeUIObj(Clone) 5", "GiftRainbowCubeUIObj(Clone) 1"}));

  scene.Press("successDouble");
  scene.Press("successDouble");  // a second press before the level goes doubles nothing more
  // The copies go after the originals as a block, five levels followed by the same five. A second
  // doubling would have given twenty entries.
  const std::vector<int> doubled = {1, 1, 2, 3, 1, 1, 1, 2, 3, 1};
  EXPECT_EQ(scene.StackedLevels(), doubled);
  // One more than before, since the run collected one rainbow cube. The cubes held earlier are not
  // doubled.
  EXPECT_EQ(scene.control->cubeListRainbow.size(), rainbowBefore + 1);
  EXPECT_TRUE(GameManager::Instance()->hasWatchedRewardedAd);
  EXPECT_EQ(PlayerPrefsX::GetIntArray("cubeStackedLevelOrderArray", 1, 5), doubled) << "saved at once";
  EXPECT_TRUE(scene.game.RunUntilScene(2));
}

TEST(UIManagerOffersTest, DoublingAnEmptyStackAddsNothingAndStillGoesOn) {
  OfferScene scene(1);
  // Emptied after the boot, so the level ends with nothing carried. The panel then lists no gifts,
  // and the double button must still lead on to the next level.
  scene.control->cubeListStacked.clear();
  GameManager::Instance()->GameEnd(true);
  scene.game.driver.RunSeconds(1.2f);
  EXPECT_EQ(scene.canvas->successPanelContent->transform().childCount(), 0);
  scene.Press("successDouble");
  EXPECT_TRUE(scene.StackedLevels().empty());
  EXPECT_TRUE(scene.game.RunUntilScene(2));
}

TEST(UIManagerOffersTest, TheWayOnPressedTwiceLoadsOneLevel) {
  // Created before the scene so that it captures the log from the boot onwards.
  engine::LogCapture log;
  OfferScene scene(1);
  GameManager::Instance()->GameEnd(true);
  // Past the 2.25 s delay of the way on, so the first press is taken and the next two come while
  // the level is already leaving.
  scene.game.driver.RunSeconds(3.5f);
  scene.Press("successContinue");
  scene.Press("successContinue");
  scene.Press("successDouble");  // on the way out: nothing doubles any more
  EXPECT_TRUE(scene.game.RunUntilScene(2));
  EXPECT_EQ(log.Count("NEXTLEVEL"), 1);
  // Doubling writes this text to the log, so a count of zero shows that the late press on the
  // double button was ignored.
  EXPECT_EQ(log.Count("rainbowStackCount"), 0);
}

TEST(UIManagerOffersTest, AfterAWinTheWaitingRateUsPanelComesBetweenTheSuccessPanelAndTheNextLevel) {
  OfferScene scene(3);
  GameManager::Instance()->GameEnd(true);
  scene.game.driver.RunSeconds(3.5f);
  ASSERT_TRUE(scene.Shown(scene.ui->successPanelNoThanksButton));
  scene.Press("successContinue");
  scene.game.driver.RunSeconds(0.6f);
  EXPECT_FALSE(scene.Shown(GameManager::Instance()->successPanel));
  EXPECT_TRUE(scene.Shown(scene.canvas->rateUsPanelObj));
  EXPECT_TRUE(scene.Shown(scene.canvas->fadePanel));
  // Without the rate-us panel the level would move on by itself. A further second in the same
  // scene shows that the load is held back until Later is pressed.
  scene.game.driver.RunSeconds(1.f);
  EXPECT_EQ(scene.game.scene(), 3) << "the next level waits on the rate-us panel";
  scene.Press("rateLater");
  EXPECT_TRUE(scene.game.RunUntilScene(4));
}

// Two panels over the merge section: the back key takes the newest first, leaves a panel
// whose way out is not offered yet, then quits once none is open.
TEST(UIManagerOffersTest, TheBackKeyClosesTheNewestPanelFirst) {
  OfferScene scene(2);
  ASSERT_TRUE(scene.Shown(scene.canvas->infiniteCubeBoostPanel));
  ASSERT_TRUE(scene.control->gunManager);
  const auto& guns = scene.control->gunManager->gunPrefabs;
  // Opened second, over the offer that came with the level, so this is the panel the first press
  // of the back key has to close.
  scene.ui->OpenNewGunPanel(guns[0].get(), guns[1].get());
  scene.game.driver.RunSeconds(0.5f);

  scene.game.driver.PressKey(engine::KeyCode::Escape);
  scene.game.driver.RunSeconds(0.5f);
  EXPECT_FALSE(scene.Shown(scene.canvas->newGunPanel));
  EXPECT_TRUE(scene.Shown(scene.canvas->infiniteCubeBoostPanel));
  EXPECT_TRUE(scene.Shown(scene.canvas->fadePanel)) << "the older panel still dims the level";

  // The panel takes the key even though it cannot close yet. Were the press passed on, it would
  // reach the quit that follows when no panel is open.
  scene.game.driver.PressKey(engine::KeyCode::Escape);  // 1 s in: no decline button yet
  scene.game.driver.RunSeconds(0.5f);
  EXPECT_TRUE(scene.Shown(scene.canvas->infiniteCubeBoostPanel));
  EXPECT_FALSE(scene.game.app().quitRequested());

  // Brings the offer to about 2.5 s since it opened, when its decline button is there, so the same
  // key now closes it.
  scene.game.driver.RunSeconds(1.f);
  scene.game.driver.PressKey(engine::KeyCode::Escape);
  scene.game.driver.RunSeconds(0.5f);
  EXPECT_FALSE(scene.Shown(scene.canvas->infiniteCubeBoostPanel));
  EXPECT_FALSE(scene.Shown(scene.canvas->fadePanel));
  EXPECT_TRUE(scene.Shown(scene.canvas->infiniteCubeBoostSideButton)) << "declined, the offer stays at the side";
  EXPECT_FALSE(scene.game.app().quitRequested());

  // The panels are closed and the side button does not count as one, so this press is the first to
  // ask the game to quit.
  scene.game.driver.PressKey(engine::KeyCode::Escape);
  EXPECT_TRUE(scene.game.app().quitRequested());
}

}  // namespace

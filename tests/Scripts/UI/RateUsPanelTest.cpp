// The rate-us panel: shown at a level end when the scene switches it on (at once after a
// loss, after the success panel after a win), rated with stars, four or five of which go to
// the store page, fewer to a thank-you page; every way out runs what waits on the panel once.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Input.h"
#include "Engine/Core/Transform.h"
#include "Engine/Device/Application.h"
#include "Engine/Log/Log.h"
#include "Engine/UI/Button.h"
#include "Platform/Store/StorePage.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Flow/GameManager.h"
#include "Scripts/Panels/PanelManager.h"
#include "Scripts/Panels/PopUpPanel.h"
#include "Scripts/Progress/DataManager.h"
#include "Scripts/UI/UIManager.h"

namespace {

// The managers a level end needs and the rate-us panel as a scene builder lays it out: the
// stars and the two buttons on the rating page, the thank-you page beside it.
class RateUsScene {
 public:
  // Both switches must be settled here, because the closing Step runs the Start methods: the flag
  // and the canvas fields are filled in first so that the level-end hook finds them. With
  // withPanel false the canvas keeps its rate-us fields unset, which is the case the last test
  // needs.
  explicit RateUsScene(bool switchedOn = true, bool withPanel = true) {
    engine::Log::SetEchoToStderr(false);
    driver = std::make_unique<engine::HeadlessDriver>();
    engine::GameObject* managers = engine::GameObject::Create("Managers");
    managers->AddComponent<DataManager>();
    game = managers->AddComponent<GameManager>();
    engine::GameObject* canvasObj = engine::GameObject::Create("Canvas");
    canvas = canvasObj->AddComponent<CanvasManager>();
    canvas->fadePanel = Child(canvasObj, "FadePanel");
    canvas->fadePanel->SetActive(false);
    if (withPanel) BuildPanel(canvasObj);
    ui = managers->AddComponent<UIManager>();
    ui->isOpenRateUsPanel = switchedOn;
    driver->Step();  // every Start, the level-end hook among them
  }
  // The driver goes first, while the echo is still off, so whatever its teardown logs stays off
  // stderr too. Only then is the echo turned back on for the tests that follow.
  ~RateUsScene() {
    driver.reset();
    engine::Log::SetEchoToStderr(true);
  }

  // Dereferences the canvas field without a check, so it may only be used on a scene built with
  // the panel. The page and button helpers below have the same precondition.
  engine::GameObject& panel() const { return *canvas->rateUsPanelObj; }
  bool PanelShown() const { return panel().activeSelf(); }
  bool FadeShown() const { return canvas->fadePanel->activeSelf(); }
  bool RatingPageShown() const { return canvas->rateUsPanelRatePanelObj->activeSelf(); }
  bool ThanksPageShown() const { return canvas->rateusPanelThanksPanelObj->activeSelf(); }
  engine::Button& rate() const { return *ButtonAt("RateButton"); }
  engine::Button& later() const { return *ButtonAt("LaterButton"); }
  // Calls the click handler directly, with no screen position or hit test involved. The index
  // counts from 0, so PressStar(3) is a rating of four stars.
  void PressStar(int index) const { stars[index]->GetComponent<engine::Button>()->OnPointerClick(); }
  // Gives one character per star from left to right, read from the star's first child: '*' when
  // that child is switched on, '.' when it is off. Four stars therefore read "****.".
  std::string Filled() const {
    std::string shown;
    for (const engine::GameObject* star : stars) shown += star->transform().GetChild(0)->gameObject().activeSelf() ? '*' : '.';
    return shown;
  }
  // The loops below build a new scene per case and expect 0 or 1 here each time, so they rely on
  // the list of requests starting empty with each scene.
  int StoreRequests() const { return static_cast<int>(platform::StorePage::Current().requests().size()); }

  // What the success panel's continue does with a pending panel.
  void ContinueFromSuccess(int& continued) const {
    // A failed ASSERT returns from this helper only, so the calling test carries on and reports
    // its own expectations as well.
    ASSERT_TRUE(ui->_pendingRateUsPanel);
    ui->_pendingRateUsPanel = false;
    // The action has to be in place before the panel is asked for, since a scene without a panel
    // runs it inside ShowRateUsPanel itself. The counter is held by reference and must outlive the
    // dismissal.
    ui->_onRateUsDismissed = [&continued] { ++continued; };
    ui->ShowRateUsPanel();
  }
  // A won level, its success panel left, and the panel's opening played.
  void ShowAfterWin(int& continued) const {
    // A win only queues the panel, so GameEnd alone shows nothing. The continue step then asks for
    // it, and 0.6 s carries it past its opening before a test starts pressing.
    game->GameEnd(true);
    ContinueFromSuccess(continued);
    driver->RunSeconds(0.6f);
  }

  std::unique_ptr<engine::HeadlessDriver> driver;
  GameManager* game = nullptr;
  CanvasManager* canvas = nullptr;
  UIManager* ui = nullptr;
  // These stay null in a scene built without the panel, so PressStar and Filled must not be called
  // there.
  std::array<engine::GameObject*, 5> stars{};

 private:
  static engine::GameObject* Child(engine::GameObject* parent, const char* name) {
    return engine::GameObject::Create(name, &parent->transform());
  }
  engine::Button* ButtonAt(const char* name) const {
    // The lookup is by child name under the rating page, so the names given in BuildPanel and the
    // ones passed here have to match.
    return canvas->rateUsPanelRatePanelObj->transform().Find(name)->gameObject().GetComponent<engine::Button>();
  }
  // Lays out the whole tree before switching the panel off, so a scene starts with the panel
  // hidden, the rating page ready inside it and the thank-you page off.
  void BuildPanel(engine::GameObject* canvasObj) {
    engine::GameObject* panelObj = Child(canvasObj, "RateUsPanel");
    canvas->rateUsPanelObj = panelObj;
    engine::GameObject* ratePage = Child(panelObj, "RatePanel");
    canvas->rateUsPanelRatePanelObj = ratePage;
    engine::GameObject* starsObj = Child(ratePage, "Stars");
    canvas->rateUsPanelStarsObj = starsObj;
    for (int i = 0; i < 5; ++i) {
      stars[i] = Child(starsObj, ("Star" + std::to_string(i + 1)).c_str());
      stars[i]->AddComponent<engine::Button>();
      // This has to stay the star's first child, because Filled reads child 0 to tell whether the
      // star is lit.
      Child(stars[i], "Filled")->SetActive(false);
    }
    Child(ratePage, "RateButton")->AddComponent<engine::Button>();
    Child(ratePage, "LaterButton")->AddComponent<engine::Button>();
    canvas->rateusPanelThanksPanelObj = Child(panelObj, "ThanksPanel");
    canvas->rateusPanelThanksPanelObj->SetActive(false);
    panelObj->SetActive(false);
  }
};

// Covers the four combinations of switch and result. The switch decides whether the panel comes at
// all, and the result decides only when: at once after a loss, or as a pending flag after a win.
TEST(RateUsPanelTest, TheLevelEndShowsThePanelAfterALossAndQueuesItAfterAWin) {
  struct Case {
    const char* what;
    bool switchedOn;
    bool won;
    bool shownAtOnce;
    bool pending;
  };
  const Case cases[] = {
      {"switched on, lost", true, false, true, false},
      {"switched on, won", true, true, false, true},
      {"switched off, lost", false, false, false, false},
      {"switched off, won", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RateUsScene scene(c.switchedOn);
    scene.game->GameEnd(c.won);
    scene.driver->RunSeconds(0.6f);
    EXPECT_EQ(scene.PanelShown(), c.shownAtOnce);
    EXPECT_EQ(scene.FadeShown(), c.shownAtOnce);
    EXPECT_EQ(scene.ui->_pendingRateUsPanel, c.pending);
    // The page contents are checked only where the panel is up. A fresh showing has to start on
    // the rating page with no star lit.
    if (c.shownAtOnce) {
      EXPECT_TRUE(scene.RatingPageShown());
      EXPECT_FALSE(scene.ThanksPageShown());
      EXPECT_EQ(scene.Filled(), ".....");
    }
  }
}

TEST(RateUsPanelTest, StarsFillUpToThePressedOneAndOnlyThenCanTheGameBeRated) {
  RateUsScene scene;
  scene.game->GameEnd(false);
  scene.driver->RunSeconds(0.6f);
  ASSERT_TRUE(scene.PanelShown());

  EXPECT_FALSE(scene.rate().interactable);
  scene.rate().OnPointerClick();
  // Two seconds are longer than the thanks and the close together, 1.25 s + 0.35 s = 1.6 s, so a
  // press wrongly taken as a rating would have closed the panel by now.
  scene.driver->RunSeconds(2.f);
  EXPECT_TRUE(scene.PanelShown()) << "rate before any star does nothing";
  EXPECT_TRUE(scene.RatingPageShown());

  // Index 3 lights indexes 0 to 3. The press on index 1 that follows must also put out 2 and 3, so
  // the row is redrawn from the latest press and not just added to.
  scene.PressStar(3);
  EXPECT_EQ(scene.Filled(), "****.");
  EXPECT_TRUE(scene.rate().interactable);
  scene.PressStar(1);
  EXPECT_EQ(scene.Filled(), "**...") << "a lower star empties the ones above it";
  EXPECT_EQ(scene.ui->lastPressedRateStarIndex, 1);
  EXPECT_TRUE(scene.driver->log().Contains("FillStar 3"));
  EXPECT_TRUE(scene.driver->log().Contains("FillStar 1"));
}

TEST(RateUsPanelTest, OneToThreeStarsThankThePlayerThenCloseAndContinue) {
  // Indexes 0 to 2 are ratings of one to three stars, the range that leads to the thank-you page
  // and makes no store request.
  for (int star = 0; star < 3; ++star) {
    SCOPED_TRACE(star + 1);
    RateUsScene scene;
    int continued = 0;
    scene.ShowAfterWin(continued);
    scene.PressStar(star);
    scene.rate().OnPointerClick();
    scene.driver->Step();
    EXPECT_TRUE(scene.ThanksPageShown());
    EXPECT_FALSE(scene.RatingPageShown());

    // The two waits straddle the close. After the first, about 1.2 s have passed, just short of
    // the 1.25 s of thanks; after the second, about 1.7 s, past the 1.6 s at which the close is
    // done.
    scene.driver->RunSeconds(1.2f);
    EXPECT_TRUE(scene.PanelShown()) << "the thanks stay for 1.25 s";
    EXPECT_EQ(continued, 0);
    scene.driver->RunSeconds(0.5f);  // and the close takes 0.35 s
    EXPECT_FALSE(scene.PanelShown());
    EXPECT_FALSE(scene.FadeShown());
    EXPECT_EQ(continued, 1);
    // The extra second would expose a second run of the continue action. It also shows that the
    // closed panel has been put back to its rating page and to star index 0.
    scene.driver->RunSeconds(1.f);
    EXPECT_TRUE(scene.RatingPageShown());
    EXPECT_FALSE(scene.ThanksPageShown());
    EXPECT_EQ(scene.ui->lastPressedRateStarIndex, 0);
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(scene.StoreRequests(), 0);
  }
}

TEST(RateUsPanelTest, FourOrFiveStarsAskForTheStorePageAndCloseAtOnce) {
  for (int star : {3, 4}) {
    SCOPED_TRACE(star + 1);
    RateUsScene scene;
    // The identifier has to be set before the rating, because the log line checked below carries
    // it.
    scene.driver->engine().application().SetIdentifier("com.example.cuberun");
    int continued = 0;
    scene.ShowAfterWin(continued);
    scene.PressStar(star);
    scene.rate().OnPointerClick();
    scene.rate().OnPointerClick();  // a second press while the panel goes
    // 0.4 s covers the 0.35 s close but not the 1.25 s of thanks, so the panel can be gone by now
    // only if the thank-you page was skipped. The double press must still count as one request and
    // one continue.
    scene.driver->RunSeconds(0.4f);

    EXPECT_FALSE(scene.PanelShown());
    EXPECT_FALSE(scene.ThanksPageShown());
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(scene.StoreRequests(), 1);
    EXPECT_TRUE(scene.driver->log().Contains("[StorePage] Store page of com.example.cuberun requested"));
    EXPECT_TRUE(scene.driver->engine().application().TakeOpenedUrls().empty()) << "nothing is opened";
    EXPECT_EQ(scene.ui->lastPressedRateStarIndex, 0);
  }
}

TEST(RateUsPanelTest, LaterClosesAndContinuesLikeARatingAndTheNextShowingStartsAfresh) {
  RateUsScene scene;
  int continued = 0;
  scene.ShowAfterWin(continued);
  // Five stars are chosen but never sent. Later has to drop them, so no store request may follow.
  scene.PressStar(4);
  scene.later().OnPointerClick();
  scene.driver->RunSeconds(0.4f);

  EXPECT_FALSE(scene.PanelShown());
  EXPECT_FALSE(scene.FadeShown());
  EXPECT_EQ(continued, 1);
  EXPECT_EQ(scene.StoreRequests(), 0);

  // Shown again without setting a new dismiss action. If the old one were still held, the second
  // Later would raise the counter to 2.
  scene.ui->ShowRateUsPanel();
  scene.driver->RunSeconds(0.6f);
  EXPECT_TRUE(scene.PanelShown());
  EXPECT_EQ(scene.Filled(), ".....");
  EXPECT_FALSE(scene.rate().interactable);
  EXPECT_EQ(scene.ui->lastPressedRateStarIndex, 0);
  scene.later().OnPointerClick();
  scene.driver->RunSeconds(0.4f);
  EXPECT_EQ(continued, 1) << "the action runs once";
}

TEST(RateUsPanelTest, TheBackKeyLeavesThePanelThroughItsLaterButton) {
  RateUsScene scene;
  engine::GameObject::Create("PanelManager")->AddComponent<PanelManager>();
  // The back button is tied to Later before the panel is first shown, so the key takes the same
  // way out as a press and the continue action runs with it.
  scene.panel().AddComponent<PopUpPanel>()->backButton = &scene.later();
  int continued = 0;
  scene.ShowAfterWin(continued);

  scene.driver->PressKey(engine::KeyCode::Escape);
  scene.driver->RunSeconds(0.4f);
  EXPECT_FALSE(scene.PanelShown());
  EXPECT_FALSE(scene.FadeShown()) << "the screen is not left dimmed";
  EXPECT_EQ(continued, 1) << "the game goes on as after Later";
  EXPECT_FALSE(scene.driver->engine().application().quitRequested());
}

TEST(RateUsPanelTest, ASceneWithoutThePanelStillContinues) {
  RateUsScene scene(true, false);
  scene.game->GameEnd(true);
  int continued = 0;
  // No frame is stepped between this call and the check, so with no panel to show the continue
  // action has to run within ShowRateUsPanel itself.
  scene.ContinueFromSuccess(continued);
  EXPECT_EQ(continued, 1);
}

}  // namespace

// Chests: the number counted down by hits and the opening below 1, the gifts jumping out in
// a row and joining the player's cubes, the run held while chests open (also two at once),
// and nothing opened once the run or the level has ended.
#include "Scripts/Track/Chest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/Transform.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Render/Animator.h"
#include "Engine/Render/TextMesh.h"
#include "Scripts/Flow/MainCamera.h"
#include "Scripts/Runner/RunObject.h"
#include "Scripts/Track/FinalSection.h"
#include "tests/Scripts/Track/TrackFixture.h"

namespace {

// From the first hit that opens it to the chest's end: slide, lid, n gifts, the wait after
// them, the stacking, the camera back.
float OpeningSeconds(int gifts) { return 0.25f + 1.9f + 0.4f * static_cast<float>(gifts) + 2.2f + 0.35f + 0.5f; }

// Keeps one runner, one camera and one final section ready and builds chests by hand. An opening
// is followed from outside through these three: runner->pauseCount() tells how many openings hold
// the run, camera->followObject where the view is, and section->openedChestCount how many have
// finished.
class ChestTest : public TrackFixture {
 protected:
  ChestTest() {
    NewRunner();
    // The camera is expected back at this point when an opening ends, so it is set before a chest
    // can open.
    control->cameraPoint3 = &engine::GameObject::Create("CameraPoint3")->transform();
    camera = engine::GameObject::Create("MainCamera")->AddComponent<MainCamera>();
    engine::GameObject* sectionObj = engine::GameObject::Create("FinalSection");
    sectionObj->SetActive(false);  // holds the counters; builds nothing
    section = sectionObj->AddComponent<FinalSection>();
  }

  // The runner the chests made from now on hold.
  void NewRunner() {
    // The earlier runner stays in the scene and control merely points to the new one. Chests made
    // before the call belong to the old run, so a test that needs a fresh run calls this before
    // MakeChest.
    runner = engine::GameObject::Create("RunObject")->AddComponent<RunObject>();
    control->runObject = runner;
  }

  // A chest at `at` of value `value`, with a model, a number, a camera point and a lid.
  Chest* MakeChest(float value, std::vector<int> levels = {}, int rainbows = 0, int bombs = 0,
                   engine::Vector3 at = {0.f, 0.f, 100.f}) {
    engine::GameObject* go = engine::GameObject::Create("Chest");
    go->tag = "chest";
    go->transform().SetPosition(at);
    go->AddComponent<engine::BoxCollider>(engine::Vector3{12.f, 3.f, 2.f});
    auto* chest = go->AddComponent<Chest>();
    chest->giftNormalCubesLevel = std::move(levels);
    chest->giftRainbowCubeCount = rainbows;
    chest->giftBombCubeCount = bombs;
    chest->chestObj = engine::GameObject::Create("Model", &go->transform());
    chest->valueText = engine::GameObject::Create("Value", &go->transform())->AddComponent<engine::TextMesh>();
    chest->cameraPoint = &engine::GameObject::Create("CameraPoint", &go->transform())->transform();
    chest->chestAnimator = engine::GameObject::Create("Lid", &chest->chestObj->transform())->AddComponent<engine::Animator>();
    chest->chestAnimator->SetEnabled(false);
    chest->finalSection = section;
    chest->value = value;
    // The fields are filled in before this frame because the chest starts with them: the
    // count-down test reads valueText straight after MakeChest returns.
    driver->Step();
    return chest;
  }

  RunObject* runner = nullptr;
  MainCamera* camera = nullptr;
  FinalSection* section = nullptr;
};

// The first case goes 30 - 12 = 18, then 6, then -6, which is shown as "0" and opens the chest. In
// the second, 6 - 5.5 leaves 0.5: still above zero, but below 1 and shown as "0", so it opens as
// well. A number reading "0" therefore always means an open chest here.
TEST_F(ChestTest, HitsCountTheNumberDownAndTheChestOpensBelowOne) {
  const struct {
    float value;
    std::vector<float> hits;
    std::vector<std::string> shown;
  } cases[] = {
      {30.f, {12.f, 12.f, 12.f}, {"18", "6", "0"}},
      {6.f, {5.5f}, {"0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Chest* chest = MakeChest(c.value, {2});
    EXPECT_EQ(chest->valueText->text, std::to_string(static_cast<int>(c.value)));
    for (std::size_t i = 0; i < c.hits.size(); ++i) {
      chest->OnHitChest(c.hits[i]);
      EXPECT_EQ(chest->valueText->text, c.shown[i]);
      const bool last = i + 1 == c.hits.size();
      EXPECT_EQ(chest->isOpening(), last) << "after hit " << i + 1;
      EXPECT_EQ(chest->collider->enabled(), !last) << "the runner passes an opened chest";
      EXPECT_EQ(chest->allGifts.size(), 1u) << "the gifts are made on the first hit";
      driver->RunSeconds(0.25f);
    }
    EXPECT_FALSE(chest->valueText->gameObject().activeSelf());
    EXPECT_EQ(runner->pauseCount(), 1);
    // Plays the opening to its end although nothing is checked afterwards. The pause is released
    // by then, so the next case again finds a count of exactly 1.
    driver->RunSeconds(OpeningSeconds(1));
  }
}

// The hit of 5.5 leaves 0.5 and opens the chest. The three later hits of 0.2 would take it to 0.3,
// 0.1 and -0.1, each below 1 again, yet they must add no second pause, no second count and no
// second gift.
TEST_F(ChestTest, AChestLeftBetweenZeroAndOneOpensOnceHoweverOftenItIsHit) {
  Chest* chest = MakeChest(6.f, {2});
  chest->OnHitChest(5.5f);
  for (int i = 0; i < 3; ++i) chest->OnHitChest(0.2f);
  EXPECT_EQ(runner->pauseCount(), 1);
  driver->RunSeconds(OpeningSeconds(1) + 0.1f);
  EXPECT_EQ(runner->pauseCount(), 0);
  EXPECT_EQ(section->openedChestCount, 1);
  EXPECT_EQ(control->cubeListStacked.size(), 1u);
}

TEST_F(ChestTest, TheGiftsLandInARowBeforeTheChestAndJoinThePlayersCubes) {
  engine::LogCapture log;
  Chest* chest = MakeChest(10.f, {3, 5}, 1);
  // The chest is destroyed at the end of its opening, which leaves the plain pointer dangling. The
  // Ref turns empty instead, so it is what the last check can still read.
  const engine::Ref<Chest> chestRef = chest;
  const float modelZ = chest->chestObj->transform().position().z;
  chest->OnHitChest(4.f);
  ASSERT_EQ(chest->allGifts.size(), 3u);
  for (const auto& gift : chest->allGifts) {
    EXPECT_TRUE(gift->isGiftCube);
    EXPECT_FALSE(gift->gameObject().activeSelf()) << "hidden until the chest opens";
    EXPECT_FALSE(gift->cubeCollider()->enabled());
  }
  // The order of allGifts is the normal cubes in the order of their list, then the rainbow cube.
  // The landing places further down rely on it.
  EXPECT_EQ(chest->allGifts[0]->level, 3);
  EXPECT_EQ(chest->allGifts[1]->level, 5);
  EXPECT_TRUE(chest->allGifts[2]->isRainbowCube);
  driver->RunSeconds(0.5f);
  EXPECT_TRUE(runner->canMove) << "a chest still closed does not hold the run";

  chest->OnHitChest(6.f);
  EXPECT_FALSE(runner->canMove);
  // The slide takes 0.25 s, so after 0.3 s the model stands at its full 8 units while the lid
  // phase has just begun.
  driver->RunSeconds(0.3f);
  EXPECT_EQ(camera->followObject.get(), chest->cameraPoint.get());
  EXPECT_NEAR(chest->chestObj->transform().position().z, modelZ + 8.f, 1e-3f) << "the chest slides away";

  // The last gift leaves at 0.25 + 1.9 + 0.8 s and lands 0.75 s later.
  driver->RunSeconds(1.9f + 0.8f + 0.8f);
  // Three gifts stand 3 apart and centred on the chest, and 7 units in front of the model where it
  // stopped, which is modelZ + 1.
  const float xs[] = {-3.f, 0.f, 3.f};
  for (int i = 0; i < 3; ++i) {
    const engine::Transform& t = chest->allGifts[i]->transform();
    EXPECT_NEAR(t.position().x, xs[i], 1e-3f) << "gift " << i;
    EXPECT_NEAR(t.position().z, modelZ + 8.f - 7.f, 1e-3f) << "gift " << i;
  }
  EXPECT_TRUE(control->cubeListStacked.empty()) << "the stack takes the gifts after they landed";

  // The clock is now 3.8 + 2.5 = 6.3 s after the opening hit. The wait and the stacking end at 5.9
  // s and the camera's return at 6.4 s, so this looks into the short stretch where the cubes are
  // stacked but the run is still held.
  driver->RunSeconds(2.5f);
  ASSERT_EQ(control->cubeListStacked.size(), 2u);
  EXPECT_EQ(control->cubeListStacked[0]->level, 3);
  EXPECT_EQ(control->cubeListStacked[1]->level, 5);
  EXPECT_EQ(control->cubeListRainbow.size(), 1u);
  EXPECT_EQ(log.Count("StackGiftNormalCube"), 2);
  EXPECT_EQ(log.Count("StackGiftRainbowCube"), 1);
  EXPECT_FALSE(runner->canMove) << "the camera goes back before the run goes on";

  driver->RunSeconds(1.f);
  EXPECT_EQ(camera->followObject.get(), control->cameraPoint3.get());
  EXPECT_TRUE(runner->canMove);
  EXPECT_EQ(runner->pauseCount(), 0);
  EXPECT_EQ(section->openedChestCount, 1);
  EXPECT_TRUE(section->hasReceivedPlatformChest);
  EXPECT_TRUE(log.Contains("F?nalOpenedChesctCount 1"));
  // The lines in their order, each once.
  std::vector<std::string> order;
  for (const std::string& text : log.Texts()) {
    for (const char* line : {"OpenChest", "OpenChestGifts", "AfterChest"}) {
      // The whole text is compared, because "OpenChest" is also the beginning of "OpenChestGifts"
      // and a search for a part would count that line twice.
      if (text == line) order.push_back(text);
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"OpenChest", "OpenChestGifts", "AfterChest"}));
  EXPECT_FALSE(chestRef) << "an opened chest goes";
}

// The first opening lasts 5.6 s. The second begins at 1 s and, with three normal cubes and a bomb,
// lasts 6.8 s, until 7.8 s. The checks fall at 5.7 s, when one pause is left, and at 7.9 s, when
// none is. A plain on/off flag would let the run go at 5.7 s.
TEST_F(ChestTest, TwoOverlappingOpeningsHoldTheRunUntilBothHaveFinished) {
  engine::LogCapture log;
  Chest* first = MakeChest(5.f, {2});
  Chest* second = MakeChest(5.f, {2, 3, 4}, 0, 1, {0.f, 0.f, 140.f});
  first->OnHitChest(5.f);
  driver->RunSeconds(1.f);
  second->OnHitChest(5.f);
  driver->RunSeconds(OpeningSeconds(1) - 1.f + 0.1f);
  EXPECT_EQ(section->openedChestCount, 1) << "the first has finished";
  EXPECT_EQ(runner->pauseCount(), 1);
  EXPECT_FALSE(runner->canMove);
  driver->RunSeconds(OpeningSeconds(4) - OpeningSeconds(1) + 1.f);
  EXPECT_EQ(section->openedChestCount, 2);
  EXPECT_TRUE(runner->canMove);
  EXPECT_EQ(control->cubeListStacked.size(), 4u);
  EXPECT_EQ(control->cubeListBomb.size(), 1u);
  EXPECT_EQ(log.Count("StackGiftBombCube"), 1);
}

TEST_F(ChestTest, NothingOpensOrRestartsTheRunOnceItHasEnded) {
  const struct {
    const char* what;
    bool runnerEndsIt;  // else the level has ended
  } ends[] = {{"the level has ended", false}, {"the runner drove into a closed chest", true}};
  // Each pass needs levelEnd cleared and a new runner, since the pass before leaves a run that has
  // ended.
  for (const auto& e : ends) {
    SCOPED_TRACE(e.what);
    game->levelEnd = false;
    NewRunner();
    Chest* open = MakeChest(5.f, {2}, 0, 0, {0.f, 0.f, 60.f});
    Chest* late = MakeChest(5.f, {2}, 0, 0, {0.f, 0.f, 80.f});
    Chest* wall = MakeChest(500.f, {}, 0, 0, {0.f, 0.f, 120.f});
    open->OnHitChest(5.f);  // opening when the run ends
    driver->Step();
    if (e.runnerEndsIt) {
      runner->OnTriggerEnter(*wall->collider);
    } else {
      game->levelEnd = true;
    }
    // Five damage would take the value of 5 to zero and open the chest at any other time. Here the
    // hit must not even lower the number or create the gifts.
    late->OnHitChest(5.f);  // a bullet still in flight
    EXPECT_FALSE(late->isOpening());
    EXPECT_FLOAT_EQ(late->value, 5.f);
    EXPECT_TRUE(late->allGifts.empty());
    driver->RunSeconds(OpeningSeconds(1) + 0.1f);
    EXPECT_FALSE(runner->canMove) << "the finished opening does not restart the run";
    const int stacked = static_cast<int>(control->cubeListStacked.size());
    EXPECT_GE(stacked, 1) << "the chest opened before the end still gives its gifts";
    // The opened chest has removed itself, but its cube stays in the player's list. Clearing the
    // list keeps the next pass's count from being met by this pass's cube.
    control->cubeListStacked.clear();
    engine::Destroy(&late->gameObject());
    engine::Destroy(&wall->gameObject());
    driver->Step();
  }
}

}  // namespace

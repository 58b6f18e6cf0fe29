// The worked example's test: a scene built the way a scene builder builds one (a template
// copied with Instantiate, a singleton, a listener), run headless frame by frame with a
// kinematic body driven through the coins, checked through what a player would see.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/TextMesh.h"
#include "tests/Examples/Coin.h"
#include "tests/Examples/CoinCounter.h"
#include "tests/Examples/CoinCounterText.h"

namespace example {
namespace {

constexpr float kFrame = 0.02f;  // one fixed step per frame
constexpr float kRunnerSpeed = 5.f;

class CoinTest : public ::testing::Test {
 protected:
  CoinTest() {
    engine::Log::SetEchoToStderr(false);
    NewScene();
  }
  // A fresh engine for the next case (one engine at a time).
  void NewScene() {
    coins.clear();
    driver.reset();
    driver = std::make_unique<engine::HeadlessDriver>();
    engine::Time::SetFixedDeltaTime(kFrame);
  }
  ~CoinTest() override { engine::Log::SetEchoToStderr(true); }

  // The scene's singletons: the counter and a label that shows its total.
  void BuildCounter() {
    counter = engine::GameObject::Create("CoinCounter")->AddComponent<CoinCounter>();
    engine::GameObject* text = engine::GameObject::Create("CoinText");
    label = text->AddComponent<engine::TextMesh>("0");
    text->AddComponent<CoinCounterText>()->label = label;
  }

  // Coins copied from one template, a runner body with the given tag at x = 0.
  void BuildTrack(const std::vector<float>& coinsAtX, const std::string& runnerTag) {
    const engine::GameObject* coinTemplate = Coin::BuildTemplate();
    for (float x : coinsAtX) coins.emplace_back(engine::Instantiate(coinTemplate, {x, 0.f, 0.f}, {}));
    runner = engine::GameObject::Create("Runner");
    runner->tag = runnerTag;
    runner->AddComponent<engine::BoxCollider>(engine::Vector3::one);
    auto* body = runner->AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
  }

  // One frame with the runner moved on first, as its controller would.
  void Frame() {
    runner->transform().SetPosition(runner->transform().position() + engine::Vector3{kRunnerSpeed * kFrame, 0.f, 0.f});
    driver->Step(1, kFrame);
  }

  std::unique_ptr<engine::HeadlessDriver> driver;
  CoinCounter* counter = nullptr;
  engine::TextMesh* label = nullptr;
  std::vector<engine::Ref<engine::GameObject>> coins;
  engine::GameObject* runner = nullptr;
};

TEST_F(CoinTest, TheRunnerCollectsEachCoinOnceAndEachHopsShrinksAndGoes) {
  BuildCounter();
  BuildTrack({2.f, 4.f, 6.f}, "Player");
  struct Track {
    float collectedAt = -1.f, goneAt = -1.f, highest = 0.f;
  };
  std::vector<Track> tracks(coins.size());
  for (int frame = 0; frame < 120; ++frame) {  // 12 units: through every coin and past them
    Frame();
    for (std::size_t i = 0; i < coins.size(); ++i) {
      Track& t = tracks[i];
      if (!coins[i]) {
        if (t.goneAt < 0.f) t.goneAt = engine::Time::time();
        continue;
      }
      if (t.collectedAt < 0.f && coins[i]->GetComponent<Coin>()->collected()) t.collectedAt = engine::Time::time();
      t.highest = std::max(t.highest, coins[i]->transform().position().y);
    }
  }

  EXPECT_EQ(counter->coins, 3);
  EXPECT_EQ(label->text, "3");
  constexpr float kChain = Coin::HopSeconds + Coin::ShrinkSeconds;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    SCOPED_TRACE("coin " + std::to_string(i));
    const Track& t = tracks[i];
    ASSERT_GE(t.collectedAt, 0.f);
    ASSERT_GE(t.goneAt, 0.f);
    EXPECT_NEAR(t.highest, 1.f, 0.02f);  // the hop's full height, once
    // Gone once both links have played: not before, and within a few frames after.
    EXPECT_GE(t.goneAt - t.collectedAt, kChain - kFrame);
    EXPECT_LE(t.goneAt - t.collectedAt, kChain + 3 * kFrame);
  }
  EXPECT_LT(tracks[0].collectedAt, tracks[1].collectedAt);
  EXPECT_FALSE(driver->log().Contains("no CoinCounter"));
}

TEST_F(CoinTest, OnlyThePlayerCollectsAndAMissingCounterIsSaidNotDereferenced) {
  struct Case {
    const char* what;
    const char* tag;
    bool withCounter;
    bool vanishes;
    bool warned;
  };
  const Case cases[] = {
      {"the player", "Player", true, true, false},
      {"another body", "Untagged", true, false, false},
      {"the player in a scene without a counter", "Player", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewScene();
    if (c.withCounter) BuildCounter();
    BuildTrack({1.f}, c.tag);
    for (int frame = 0; frame < 60; ++frame) Frame();
    EXPECT_EQ(!coins[0], c.vanishes);
    EXPECT_EQ(driver->log().Contains("Coin: no CoinCounter in the scene"), c.warned);
    if (c.withCounter) {
      EXPECT_EQ(CoinCounter::Instance()->coins, c.vanishes ? 1 : 0);
    }
  }
}

TEST_F(CoinTest, ListenersHearTheTotalUntilTheyOrTheirSceneGo) {
  BuildCounter();
  driver->Step(1, kFrame);  // Start: the label subscribes
  EXPECT_EQ(CoinCounter::onCoinsChanged.Count(), 1);
  counter->Add(2);
  EXPECT_EQ(label->text, "2");

  // The listener goes: so does its subscription, and a raise reaches nobody.
  engine::Destroy(&label->gameObject());
  driver->Step(1, kFrame);
  EXPECT_EQ(CoinCounter::onCoinsChanged.Count(), 0);
  counter->Add(1);
  EXPECT_EQ(counter->coins, 3);

  // The next scene's counter: the old scene's listeners are dropped, and the old counter
  // going afterwards does not take the new one's place away.
  CoinCounter* old = counter;
  BuildCounter();
  driver->Step(1, kFrame);
  EXPECT_EQ(CoinCounter::Instance(), counter);
  ASSERT_EQ(CoinCounter::onCoinsChanged.Count(), 1);  // only the new label
  engine::Destroy(&old->gameObject());
  driver->Step(1, kFrame);
  EXPECT_EQ(CoinCounter::Instance(), counter);
}

}  // namespace
}  // namespace example

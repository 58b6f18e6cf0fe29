/*
 * Checks what a scene change removes and what it leaves alone. The fixture registers two scenes
 * whose builders create objects with ticking routines and a long tween; tests load them and then
 * compare object lookups, tick counters and the engine's routine and tween counts.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/SceneManager.h"
#include "Engine/Core/Tween.h"

namespace engine::test {
namespace {

class Ticker : public Behaviour {
 public:
  // Shared with the test and with the routine, so the count can still be read after the component
  // and its object are gone.
  std::shared_ptr<int> ticks = std::make_shared<int>(0);
  void Start() override { StartCoroutine(Loop(ticks)); }
  static Routine Loop(std::shared_ptr<int> t) {
    for (;;) {
      co_await NextFrame();
      ++*t;
    }
  }
};

class SceneTest : public CoreTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, before any scene is registered.
    CoreTest::SetUp();
    SceneManager::RegisterScene(0, "Boot", [this] {
      builds.push_back("Boot");
      auto* keeper = GameObject::Create("Keeper");
      DontDestroyOnLoad(keeper);
      keeperTicks = keeper->AddComponent<Ticker>()->ticks;
      auto* level = GameObject::Create("BootThing");
      bootTicks = level->AddComponent<Ticker>()->ticks;
      // At 100 seconds the tween cannot end during the test, so its disappearance must come from
      // the scene change.
      Tweens::Move(level->transform(), {100, 0, 0}, 100.f);
    });
    SceneManager::RegisterScene(1, "Level1", [this] {
      builds.push_back("Level1");
      GameObject::Create("LevelThing");
    });
  }

  std::vector<std::string> builds;
  std::shared_ptr<int> keeperTicks, bootTicks;
};

TEST_F(SceneTest, LoadAtEndOfFrameKeepsSurvivorsAndStopsTheRest) {
  ASSERT_TRUE(driver.LoadScene(0));
  driver.Step(2);
  EXPECT_EQ(Tweens::Count(), 1);
  class Loader : public Behaviour {
   public:
    void Update() override {
      // Only requests the change; the rest of this Update still runs and the scenes are swapped at
      // the end of the frame.
      SceneManager::LoadScene(1);
      Destroy(this);
    }
  };
  GameObject::Find("BootThing")->AddComponent<Loader>();
  driver.Step();
  EXPECT_EQ(SceneManager::GetActiveSceneBuildIndex(), 1);
  EXPECT_EQ(SceneManager::GetActiveSceneName(), "Level1");
  EXPECT_EQ(GameObject::Find("BootThing"), nullptr);
  EXPECT_NE(GameObject::Find("Keeper"), nullptr);
  EXPECT_NE(GameObject::Find("LevelThing"), nullptr);
  EXPECT_EQ(Tweens::Count(), 0);
  const int keeper = *keeperTicks, boot = *bootTicks;
  driver.Step(3);
  // The surviving object's routine goes on, one tick per frame, while the counter of the removed
  // object stands still.
  EXPECT_EQ(*keeperTicks, keeper + 3);
  EXPECT_EQ(*bootTicks, boot);
  EXPECT_EQ(driver.engine().routines().runningCount(), 1);
}

TEST_F(SceneTest, AsyncLoadReportsProgressEachFrameUntilDone) {
  ASSERT_TRUE(driver.LoadScene(0));
  auto op = SceneManager::LoadSceneAsync(1);
  ASSERT_NE(op, nullptr);
  std::vector<float> progress;
  // The limit of 10 readings keeps a load that never completes from hanging the test.
  while (!op->isDone() && progress.size() < 10) {
    progress.push_back(op->progress());
    driver.Step();
  }
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(op->progress(), 1.f);
  // At least three readings come before completion. They may not fall, and the value 1 is reserved
  // for a finished load.
  ASSERT_GE(progress.size(), 3u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_LT(progress.back(), 1.f);
  EXPECT_EQ(SceneManager::GetActiveSceneBuildIndex(), 1);
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndIgnored) {
  SceneManager::LoadScene(7);
  EXPECT_EQ(SceneManager::LoadSceneAsync(7), nullptr);
  driver.Step();
  // No scene has been loaded yet, so the index is still -1 after the rejected requests.
  EXPECT_EQ(SceneManager::GetActiveSceneBuildIndex(), -1);
  EXPECT_TRUE(driver.log().Contains("build index 7"));
  EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 2);
}

TEST_F(SceneTest, TemplatesSurviveSceneLoads) {
  // Not marked with DontDestroyOnLoad, so it is being a template that carries it through both
  // loads.
  auto* templ = GameObject::CreateTemplate("Prefab");
  ASSERT_TRUE(driver.LoadScene(0));
  ASSERT_TRUE(driver.LoadScene(1));
  EXPECT_TRUE(templ->IsAlive());
}

}  // namespace
}  // namespace engine::test

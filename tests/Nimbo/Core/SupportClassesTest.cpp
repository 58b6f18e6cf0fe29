// Singletons, the coloured debug log and the game-configuration records.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Nimbo/Core/DatabaseModels/NBDBGameConfig.h"
#include "Nimbo/Core/Utils/NBDebug.h"
#include "Nimbo/Core/Utils/NBSingleton.h"
#include "Nimbo/Core/Utils/Singleton.h"

namespace {

class Keeper : public Nimbo::NBSingleton<Keeper> {};

TEST(NBSingletonTest, FirstComponentFoundStaysAndOthersGo) {
  engine::HeadlessDriver driver;
  auto* a = engine::GameObject::Create("A")->AddComponent<Keeper>();
  auto* b = engine::GameObject::Create("B")->AddComponent<Keeper>();
  // A Ref rather than the raw pointer, because b is expected to be destroyed and the Ref then
  // tests false.
  engine::Ref<Keeper> second(b);
  Keeper& found = Keeper::Instance();
  EXPECT_EQ(&found, a);
  driver.Step();
  EXPECT_FALSE(second);
  EXPECT_EQ(&Keeper::Instance(), a);
  // No creation message may appear, since an existing component was taken over.
  EXPECT_FALSE(driver.log().Contains("[NBSingleton] An instance of"));
}

// The test above uses Keeper too, so within one process this passes only if the instance from that
// test's driver is not handed out again.
TEST(NBSingletonTest, NoComponentCreatesExactlyOneObject) {
  engine::HeadlessDriver driver;
  const int before = driver.engine().gameObjectCount();
  Keeper& k = Keeper::Instance();
  EXPECT_EQ(&Keeper::Instance(), &k);
  // Compared with the count taken beforehand, so objects the engine may already hold do not
  // matter.
  EXPECT_EQ(driver.engine().gameObjectCount(), before + 1);
  EXPECT_EQ(k.gameObject().name, "Keeper");
  EXPECT_EQ(driver.log().Count("[NBSingleton] An instance of Keeper has been created."), 1);
}

struct Counted {
  Counted() { ++constructions; }
  // Atomic so that constructors running on several threads at once would all be counted. It is not
  // reset, so the expected 1 holds only while no other code constructs a Counted.
  static inline std::atomic<int> constructions{0};
};

TEST(SingletonTest, ConcurrentFirstReadsBuildOneInstance) {
  std::vector<std::thread> threads;
  // Sized up front: each thread writes only its own slot, so no lock is needed and nothing
  // reallocates under them.
  std::vector<Counted*> seen(16);
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&seen, i] { seen[static_cast<std::size_t>(i)] = &Nimbo::Singleton<Counted>::Instance(); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(Counted::constructions.load(), 1);
  for (auto* p : seen) EXPECT_EQ(p, &Nimbo::Singleton<Counted>::GetInstance());
}

TEST(NBDebugTest, ColourMarkupAndAssertions) {
  engine::LogCapture log;
  Nimbo::NBDebug::Log("hello", "yellow");
  Nimbo::NBDebug::Log("hex", engine::Color(1.f, 0.5f, 0.f, 0.2f));
  Nimbo::NBDebug::AssertionLog("check", true);
  Nimbo::NBDebug::AssertionLog("broken", false);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "<color=yellow>hello</color>");
  // The alpha of 0.2 is dropped, and 0.5 becomes hex 80: 0.5 * 255 = 127.5, rounded up to 128.
  EXPECT_EQ(lines[1].text, "<color=#FF8000>hex</color>");
  // A passed assertion is coloured and ends in a line break; a failed one is plain text at error
  // level.
  EXPECT_EQ(lines[2].text, "<color=green>check : OK!</color>\n");
  EXPECT_EQ(lines[3].text, "broken : NOK!");
  EXPECT_EQ(lines[3].level, engine::LogLevel::Error);
}

Nimbo::NBDBModuleSettings Module(std::string id, bool mandatory) {
  Nimbo::NBDBModuleSettings m;
  m.id = std::move(id);
  m.is_mandatory = mandatory;
  return m;
}

TEST(NBDBGameConfigTest, CoreSortsLastAndMandatoryFirst) {
  using Nimbo::NBDBGameConfig;
  EXPECT_EQ(NBDBGameConfig::CompareModules(Module("nb_core", true), Module("nb_core", true)), 1);
  // The nb_core rule outranks the mandatory flag: both modules are mandatory here, yet x goes
  // first.
  EXPECT_EQ(NBDBGameConfig::CompareModules(Module("x", true), Module("nb_core", true)), -1);
  EXPECT_LT(NBDBGameConfig::CompareModules(Module("m", true), Module("o", false)), 0);
  EXPECT_GT(NBDBGameConfig::CompareModules(Module("o", false), Module("m", true)), 0);

  NBDBGameConfig config;
  config.modules = {Module("nb_core", true), Module("opt", false), Module("must", true)};
  config.modules[1].submodules = {Module("sub_opt", false), Module("sub_must", true)};
  config.SortModules();
  ASSERT_EQ(config.modules.size(), 3u);
  EXPECT_EQ(config.modules[0].id, "must");
  EXPECT_EQ(config.modules[1].id, "opt");
  EXPECT_EQ(config.modules[2].id, "nb_core");
  // "opt" sits at index 1 both before and after the sort, so these are the submodules set above,
  // now with the mandatory one in front.
  EXPECT_EQ(config.modules[1].submodules[0].id, "sub_must");
}

TEST(NBDBGameConfigTest, RemoveParameterValuesClearsEveryLevel) {
  // One parameter on each of three nested levels. The records leave out is_mandatory, and c has no
  // submodules, so parsing has to accept missing fields.
  Nimbo::NBDBGameConfig config = nlohmann::json::parse(R"({"id": "g", "modules": [
    {"id": "a", "parameters": [{"name": "k1", "value": "v1"}], "submodules": [
      {"id": "b", "parameters": [{"name": "k2", "value": "v2"}], "submodules": [
        {"id": "c", "parameters": [{"name": "k3", "value": "v3"}]}]}]}]})")
                                     .get<Nimbo::NBDBGameConfig>();
  config.RemoveParameterValues();
  const auto& a = config.modules.at(0);
  const auto& b = a.submodules.at(0);
  const auto& c = b.submodules.at(0);
  EXPECT_EQ(a.parameters.at(0).value, "");
  EXPECT_EQ(b.parameters.at(0).value, "");
  EXPECT_EQ(c.parameters.at(0).value, "");
  EXPECT_EQ(c.parameters.at(0).name, "k3");
}

}  // namespace

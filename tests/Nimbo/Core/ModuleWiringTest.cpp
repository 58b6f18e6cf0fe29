// How the modules of the build are wired: the one module list, their enabling keys, and
// subscriptions across objects that the engine destroys in either order.
#include <gtest/gtest.h>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Object.h"
#include "Engine/Net/HttpClient.h"
#include "Nimbo/Core/NBCore.h"
#include "Nimbo/Core/NBKeys.h"
#include "Nimbo/Core/NBRemoteValueStore.h"
#include "Nimbo/Core/NimboRoot.h"
#include "Nimbo/NimboTestSupport.h"
#include "Nimbo/RemoteConfig/BWRemoteConfig/NBBWRemoteConfig.h"
#include "Nimbo/RemoteConfig/NBRemoteConfigManager.h"
#include "tests/Support/TempFolder.h"

namespace nimbo_test {
namespace {

class ModuleWiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetNimbo(ShippedResources());
    driver_.engine().http().SetOffline(true);
  }

  test_support::TempFolder folder_;
  engine::HeadlessDriver driver_{folder_.path()};
};

TEST_F(ModuleWiringTest, RootCarriesEveryListedModuleEachEnabledByDefault) {
  engine::GameObject* root = Nimbo::NimboRoot::Create();
  const auto modules = root->GetComponents<Nimbo::NBModuleBase>();
  ASSERT_EQ(modules.size(), Nimbo::NimboRoot::Modules().size());
  for (const Nimbo::NBModuleBase* m : modules) {
    SCOPED_TRACE(m->RemoteConfigKey());
    EXPECT_EQ(Nimbo::NBRemoteValueStore::GetIntValue(m->RemoteConfigKey()),
              Nimbo::NBKeys::MODULE_ENABLED);
  }
  EXPECT_EQ(Nimbo::NBRemoteValueStore::GetIntValue(Nimbo::NBKeys::LogLevel.name),
            Nimbo::NBKeys::LogLevel.defaultValue);
}

// The provider's subscription to its manager must not reach into a freed manager when the
// manager's object goes first (the sanitizer run checks the memory).
TEST_F(ModuleWiringTest, SubscriberMayOutliveTheModuleItListensTo) {
  for (const bool managerFirst : {true, false}) {
    SCOPED_TRACE(managerFirst ? "manager first" : "provider first");
    ResetNimbo(ShippedResources());
    auto* managers = engine::GameObject::Create("Managers");
    managers->AddComponent<Nimbo::NBCore>();
    managers->AddComponent<Nimbo::NBRemoteConfigManager>();
    auto* providers = engine::GameObject::Create("Providers");
    engine::Ref<Nimbo::NBBWRemoteConfig> provider(providers->AddComponent<Nimbo::NBBWRemoteConfig>());
    driver_.Step(3);
    ASSERT_TRUE(provider);

    engine::Destroy(managerFirst ? managers : providers);
    driver_.Step();
    engine::Destroy(managerFirst ? providers : managers);
    driver_.Step();
    EXPECT_FALSE(provider);
    EXPECT_EQ(Nimbo::NBRemoteConfigManager::InstanceOrNull(), nullptr);
  }
}

}  // namespace
}  // namespace nimbo_test

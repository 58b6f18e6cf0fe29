#include "Scripts/Utils/SceneSingleton.h"

#include <gtest/gtest.h>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"

namespace {

class Holder : public engine::Behaviour, public SceneSingleton<Holder> {
 public:
  void Awake() override { Claim(); }
  void OnDestroy() override { Release(); }
};

TEST(SceneSingletonTest, OnlyTheClaimerClearsTheInstanceWhenItGoes) {
  engine::HeadlessDriver driver;
  engine::GameObject* first = engine::GameObject::Create("First");
  Holder* a = first->AddComponent<Holder>();
  EXPECT_EQ(Holder::Instance(), a);

  // A newer manager (the next scene's, or a copy that awakes) takes over; the older one
  // going away must not clear the newer one's claim.
  engine::GameObject* copy = engine::Instantiate(first);
  Holder* b = copy->GetComponent<Holder>();
  EXPECT_EQ(Holder::Instance(), b);
  engine::DestroyImmediate(first);
  EXPECT_EQ(Holder::Instance(), b);

  engine::DestroyImmediate(copy);
  EXPECT_EQ(Holder::Instance(), nullptr);
}

TEST(SceneSingletonTest, ATemplateCopyIsNotTheInstanceUntilItClaims) {
  engine::HeadlessDriver driver;
  engine::GameObject* templ = engine::GameObject::CreateTemplate("Template");
  templ->AddComponent<Holder>();  // inactive: never awakes
  EXPECT_EQ(Holder::Instance(), nullptr);
  engine::DestroyImmediate(templ);
  EXPECT_EQ(Holder::Instance(), nullptr);
}

}  // namespace

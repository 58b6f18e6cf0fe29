#include "Nimbo/Core/NimboRoot.h"

#include "Engine/Core/Object.h"
#include "Nimbo/Core/NBCore.h"
#include "Nimbo/RemoteConfig/BWRemoteConfig/NBBWRemoteConfig.h"
#include "Nimbo/RemoteConfig/NBRemoteConfigManager.h"

namespace Nimbo {

engine::GameObject* NimboRoot::Create() {
  auto* root = engine::GameObject::Create(OBJECT_NAME);
  root->AddComponent<NimboRoot>();
  root->AddComponent<NBCore>();
  root->AddComponent<NBRemoteConfigManager>();
  root->AddComponent<NBBWRemoteConfig>();
  return root;
}

void NimboRoot::Awake() { engine::DontDestroyOnLoad(&gameObject()); }

}  // namespace Nimbo

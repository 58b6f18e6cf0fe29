/*
 * Builds the root object: its own component goes on first, then each module adder runs in list
 * order.
 */
#include "Nimbo/Core/NimboRoot.h"

#include "Engine/Core/Object.h"

namespace Nimbo {

engine::GameObject* NimboRoot::Create() {
  auto* root = engine::GameObject::Create(OBJECT_NAME);
  root->AddComponent<NimboRoot>();
  for (const ModuleAdder add : Modules()) add(*root);
  return root;
}

void NimboRoot::Awake() { engine::DontDestroyOnLoad(&gameObject()); }

}  // namespace Nimbo

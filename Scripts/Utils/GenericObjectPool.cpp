/*
 * Keeps idle copies of a template in a queue and lends them out. SetUp runs once, from Awake or
 * Initialize, and fills the queue under an inactive holder; GetPooled takes from the front and
 * ReturnToPool adds at the back.
 */
#include "Scripts/Utils/GenericObjectPool.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"

void GenericObjectPool::Awake() {
  // A pool placed with its template already set sets itself up; one without waits for
  // Initialize.
  if (prefab && !initialized) SetUp();
}

void GenericObjectPool::Initialize(engine::GameObject* templ, engine::Transform* parent,
                                   int prewarm) {
  if (initialized) return;
  prefab = templ;
  defaultParent = parent;
  prewarmCount = prewarm;
  SetUp();
}

void GenericObjectPool::SetUp() {
  engine::GameObject* holder =
      engine::GameObject::Create("Pool_" + (prefab ? prefab->name : std::string()), &transform());
  holder->SetActive(false);
  poolHolder = &holder->transform();
  if (prefab) {
    for (int i = 0; i < prewarmCount; ++i) {
      engine::GameObject* copy = engine::Instantiate(prefab.get(), poolHolder.get());
      copy->SetActive(false);
      pool.emplace_back(copy);
    }
  }
  initialized = true;
}

engine::GameObject* GenericObjectPool::GetPooled(engine::Transform* parent) {
  if (parent == nullptr) parent = defaultParent.get();
  // Copies destroyed behind the pool's back read as null; they are simply dropped.
  while (!pool.empty() && !pool.front()) pool.pop_front();
  engine::GameObject* obj = nullptr;
  if (pool.empty()) {
    if (!prefab || !canGrow) return nullptr;
    obj = engine::Instantiate(prefab.get(), parent);
  } else {
    obj = pool.front().get();
    pool.pop_front();
  }
  // A reused copy still sits under the inactive holder, so it must move out before it can show.
  obj->transform().SetParent(parent);
  obj->SetActive(true);
  return obj;
}

// Return a copy only once per loan: each call adds a queue entry, so a second one would let two
// callers receive the same object.
void GenericObjectPool::ReturnToPool(engine::GameObject* obj) {
  if (obj == nullptr) return;
  obj->SetActive(false);
  obj->transform().SetParent(poolHolder.get());
  pool.emplace_back(obj);
}

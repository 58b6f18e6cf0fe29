#pragma once
// A queue of idle copies of one template, so that frequent effects reuse objects instead
// of creating and destroying copies in steady play.
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"
#include "Scripts/Utils/RingQueue.h"

class GenericObjectPool : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> prefab;
  engine::Ref<engine::Transform> defaultParent;
  int prewarmCount = 5;
  // A pool that may not grow answers null once its copies are all taken.
  bool canGrow = true;
  RingQueue<engine::Ref<engine::GameObject>> pool;
  engine::Ref<engine::Transform> poolHolder;
  bool initialized = false;

  // Ignored once the pool is set up (the first template stays).
  void Initialize(engine::GameObject* templ, engine::Transform* parent, int prewarm);
  // An active copy under parent (defaultParent when null); a new copy when none is idle
  // and the pool may grow, else null.
  engine::GameObject* GetPooled(engine::Transform* parent = nullptr);
  // Makes the copy idle again; null is ignored.
  void ReturnToPool(engine::GameObject* obj);

  void Awake() override;

 private:
  void SetUp();
};

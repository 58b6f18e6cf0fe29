#include "tests/Examples/Coin.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/Physics/SphereCollider.h"
#include "tests/Examples/CoinCounter.h"

namespace example {

engine::GameObject* Coin::BuildTemplate() {
  // A template belongs to no scene and runs no hook; its copies are live objects.
  engine::GameObject* coin = engine::GameObject::CreateTemplate("Coin");
  coin->AddComponent<engine::SphereCollider>(0.5f)->SetIsTrigger(true);
  coin->AddComponent<Coin>();
  return coin;
}

void Coin::OnTriggerEnter(engine::Collider& other) {
  // Contact rules go by the other collider's tag, as every track object's do.
  if (collected_ || !other.CompareTag("Player")) return;
  collected_ = true;
  // The scene's singleton may be missing (a test scene, a level built without it): say
  // so and carry on, never dereference it unchecked.
  if (CoinCounter* counter = CoinCounter::Instance()) {
    counter->Add(value);
  } else {
    engine::Log::Warning("Coin: no CoinCounter in the scene");
  }
  StartCoroutine(Vanish());
}

engine::Routine Coin::Vanish() {
  engine::Transform& t = transform();
  // A chain: the shrink starts from the hop's completion, in the same frame. The callbacks
  // may use `this`: a tween ends silently with its target, so none runs after we have gone.
  engine::Tweens::MoveY(t, t.position().y + hopHeight, HopSeconds)
      .SetEase(engine::Ease::OutQuad)
      .OnComplete([this] {
        engine::Tweens::Scale(transform(), 0.f, ShrinkSeconds)
            .SetEase(engine::Ease::InBack)
            .OnComplete([this] { chainPlayed_ = true; });
      });
  // The routine is ours: it stops when we are destroyed or deactivated, so the wait needs
  // no guard of its own.
  co_await engine::WaitUntil([this] { return chainPlayed_; });
  // Deferred to the end of the frame, like every destruction.
  engine::Destroy(&gameObject());
}

}  // namespace example

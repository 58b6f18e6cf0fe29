#pragma once
// A coin on the track, the worked example of a gameplay class: a trigger that the player's
// body runs through. On contact it counts itself in the scene's CoinCounter, hops up and
// shrinks away (a tween chain), and goes once the chain has played (a routine waits for
// it). Its test, CoinTest.cpp, shows how such a class is tested headless.
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Routine.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace example {

class Coin : public engine::Behaviour {
 public:
  static constexpr float HopSeconds = 0.25f;
  static constexpr float ShrinkSeconds = 0.15f;

  // Fields as the editor would show them: set on the template, copied by Instantiate.
  int value = 1;
  float hopHeight = 1.f;

  Coin() = default;
  Coin(const Coin&) = default;

  // The template a scene builder copies with Instantiate: a trigger sphere with a Coin.
  static engine::GameObject* BuildTemplate();

  void OnTriggerEnter(engine::Collider& other) override;
  bool collected() const { return collected_; }

 private:
  engine::Routine Vanish();

  bool collected_ = false;  // the player's body may touch it again while it vanishes
  bool chainPlayed_ = false;
};

}  // namespace example

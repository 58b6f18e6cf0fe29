#pragma once
// The scene's count of collected coins (part of the worked example a new gameplay class
// copies): a scene singleton that owns a static event.
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Event.h"
#include "Scripts/Utils/SceneSingleton.h"

namespace example {

class CoinCounter : public engine::Behaviour, public SceneSingleton<CoinCounter> {
 public:
  // Raised with the new total. Only the counter raises or clears it; listeners subscribe
  // (in their Start, after every Awake of the scene) and keep the connection as a member.
  inline static engine::OwnedEvent<CoinCounter, int> onCoinsChanged;

  int coins = 0;

  CoinCounter() = default;
  CoinCounter(const CoinCounter&) = default;

  // Claims the instance and drops the listeners of the scene before, which are gone or
  // going: they must never hear this scene's coins.
  void Awake() override;
  void OnDestroy() override { Release(); }

  void Add(int value);
};

}  // namespace example

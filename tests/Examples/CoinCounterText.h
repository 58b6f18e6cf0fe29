#pragma once
// Shows the coin total on a label (part of the worked example): a listener of a static
// event whose subscription is a member, so that it ends when the listener goes.
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Object.h"

namespace engine {
class TextMesh;
}

namespace example {

class CoinCounterText : public engine::Behaviour {
 public:
  // Another object's component: a Ref, which reads as null once that object has gone.
  engine::Ref<engine::TextMesh> label;

  CoinCounterText() = default;
  // Instantiate copies the fields; a subscription is not a field: the copy makes its own
  // in its Start.
  CoinCounterText(const CoinCounterText& other) : Behaviour(other), label(other.label) {}

  void Start() override;

 private:
  engine::Connection<int> coinsChanged_;
};

}  // namespace example

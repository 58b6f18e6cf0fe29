#include "tests/Examples/CoinCounterText.h"

#include <string>

#include "Engine/Render/TextMesh.h"
#include "tests/Examples/CoinCounter.h"

namespace example {

void CoinCounterText::Start() {
  // `this` in the handler is safe: the connection is a member, so the handler goes with us.
  coinsChanged_ = CoinCounter::onCoinsChanged.Subscribe([this](int coins) {
    if (label) label->text = std::to_string(coins);
  });
}

}  // namespace example

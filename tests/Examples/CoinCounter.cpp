/*
 * Adds to the total before raising the event, so listeners receive the new sum.
 */
#include "tests/Examples/CoinCounter.h"

namespace example {

void CoinCounter::Awake() {
  Claim();
  onCoinsChanged.Clear();
}

void CoinCounter::Add(int value) {
  coins += value;
  onCoinsChanged.Invoke(coins);
}

}  // namespace example

#pragma once
// The gun models of the upgrade section as a row of shop cards between the merge field and
// the upgrade fields: the models the player has reached are owned, the mounted one equipped,
// the next one for sale, the rest locked. Shown during the upgrade section only; the cards
// never take a press, so the cubes carried across them and the fields below stay reachable.
struct LevelSceneParts;

class ShopCardsBuilder {
 public:
  // Laid out under the dimmer, with the states read from the saved progress.
  static void Build(LevelSceneParts& parts);
};

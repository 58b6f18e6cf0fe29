#pragma once
// The hint line of the first levels: a dark strip across the upper screen with one line of
// text, laid under the transition fade and the panels so that nothing important is covered.
struct LevelSceneParts;

class HintsBuilder {
 public:
  static void Build(LevelSceneParts& parts);
};

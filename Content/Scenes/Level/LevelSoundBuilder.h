#pragma once
// The SoundManager and its sound players.
struct LevelSceneParts;

class LevelSoundBuilder {
 public:
  static void Build(LevelSceneParts& parts);
};

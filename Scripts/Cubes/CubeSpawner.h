#pragma once
// The runner's cube box. For now only the kinds of cube the player's stack takes; the box
// itself comes with the runner track.
class CubeSpawner {
 public:
  enum class CubeType { NormalCube = 0, RainbowCube = 1, BombCube = 2 };
};

#pragma once
// A track gun that no game code switches on: fires like Gun, a little slower and with a
// heavier recoil, from the pool it found on its first frame.
#include "Scripts/Runner/GunBase.h"

class Cannon : public GunBase {
 public:
  static constexpr float kBulletSpeed = 40.f;
  static constexpr float kRecoilDistance = 0.8f;

  int openingLevel = 0;

  Cannon() : GunBase({kBulletSpeed, kRecoilDistance, false}) {}
  Cannon(const Cannon&) = default;
};

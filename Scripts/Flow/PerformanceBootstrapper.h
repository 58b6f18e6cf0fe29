#pragma once
// Picks the quality level and frame rate for the device once, at boot: low-memory phones
// run at the lowest quality and, by default, a capped frame rate.
#include "Engine/Core/Behaviour.h"

class PerformanceBootstrapper : public engine::Behaviour {
 public:
  bool applyOnMobile = true;
  int mobileQualityLevel = 1;
  int targetFrameRate = 60;
  bool capFrameRateOnLowEnd = true;
  int lowEndTargetFrameRate = 30;
  int lowEndMemoryMbThreshold = 3000;

  void Awake() override;
};

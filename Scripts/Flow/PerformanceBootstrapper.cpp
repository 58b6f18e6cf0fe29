#include "Scripts/Flow/PerformanceBootstrapper.h"

#include "Engine/Core/Engine.h"
#include "Engine/Device/Application.h"

void PerformanceBootstrapper::Awake() {
  if (!applyOnMobile) return;
  engine::Application& app = engine::Engine::Current().application();
  const int memoryMb = app.systemMemorySize();
  // A memory size of 0 means the device did not tell; it is not treated as low-end.
  if (memoryMb > 0 && memoryMb < lowEndMemoryMbThreshold) {
    app.SetQualityLevel(0);
    app.SetTargetFrameRate(capFrameRateOnLowEnd ? lowEndTargetFrameRate : targetFrameRate);
  } else {
    app.SetQualityLevel(mobileQualityLevel);
    app.SetTargetFrameRate(targetFrameRate);
  }
}

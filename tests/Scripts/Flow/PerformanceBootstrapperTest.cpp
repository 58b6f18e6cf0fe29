/*
 * Creates the bootstrapper on simulated devices and checks the quality level and frame rate it
 * leaves behind.
 */
#include "Scripts/Flow/PerformanceBootstrapper.h"

#include <gtest/gtest.h>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Device/Application.h"

namespace {

struct DeviceCase {
  bool applyOnMobile;
  bool capFrameRateOnLowEnd;
  int memoryMb;
  int quality;
  int frameRate;
};

TEST(PerformanceBootstrapperTest, ChoosesQualityAndFrameRateByMemory) {
  // The limit lies at 3000: 2999 still counts as low memory, 3000 does not. A size of 0 is treated
  // like a large one and keeps quality 1 at 60.
  const DeviceCase cases[] = {
      {true, true, 2048, 0, 30},   {true, false, 2048, 0, 60},  {true, true, 2999, 0, 30},
      {true, true, 3000, 1, 60},   {true, true, 8192, 1, 60},   {true, true, 0, 1, 60},
      {false, true, 2048, 2, -1},  // switched off: the device's own settings stay
  };
  for (const auto& c : cases) {
    engine::HeadlessDriver driver;
    engine::Application& app = driver.engine().application();
    app.SetSystemMemorySize(c.memoryMb);
    // Quality 2 and rate -1 are not among the values chosen when switched on, so an untouched
    // setting can be told from an applied one.
    app.SetQualityLevel(2);
    app.SetTargetFrameRate(-1);
    // Set up like the editor: the fields are in place before the object is created.
    engine::GameObject* templ = engine::GameObject::CreateTemplate("PerformanceBootstrapper");
    auto* settings = templ->AddComponent<PerformanceBootstrapper>();
    settings->applyOnMobile = c.applyOnMobile;
    settings->capFrameRateOnLowEnd = c.capFrameRateOnLowEnd;
    engine::Instantiate(templ);
    EXPECT_EQ(app.qualityLevel(), c.quality) << c.memoryMb;
    EXPECT_EQ(app.targetFrameRate(), c.frameRate) << c.memoryMb;
  }
}

}  // namespace

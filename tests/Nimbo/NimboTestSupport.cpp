/*
 * Brings process-wide state into a known condition for a test: resource root, loaded settings,
 * registered values and time zone. Tests write their assets through TempResources and pass its
 * root to ResetNimbo, which drops what was loaded before. StepUntil then drives frames and HTTP
 * together until a condition holds.
 */
#include "NimboTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "Engine/Net/HttpClient.h"
#include "Nimbo/Core/Settings/NBMainSettings.h"
#include "Nimbo/Core/Settings/NBResources.h"
#include "Nimbo/RemoteConfig/BWRemoteConfig/NBBWRemoteConfig.h"
#include "Nimbo/RemoteConfig/NBRemoteConfigManager.h"
#include "Nimbo/RemoteConfig/NBRemoteConfigSettings.h"
#include "Nimbo/Tools/Utils/NBAPIHelpers.h"

namespace nimbo_test {

// Built from the compile-time path, so the source tree must still be there when the tests run.
std::filesystem::path ShippedResources() {
  // tests/Nimbo/<this file> -> repository root
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "Content" /
         "Resources";
}

TempResources::TempResources() { std::filesystem::create_directories(root() / "Nimbo"); }

void TempResources::Write(const std::string& resourcePath, const std::string& json) const {
  const auto path = root() / (resourcePath + ".json");
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the file is written out when
  // Write returns.
  std::ofstream(path) << json;
}

void ResetNimbo(const std::filesystem::path& resourceRoot) {
  Nimbo::NBResources::SetResourceRoot(resourceRoot);
  Nimbo::NBMainSettings::ProvideApiConfiguration();
  Nimbo::NBMainSettings::Unload();
  Nimbo::NBRemoteConfigSettings::Unload();
  Nimbo::NBRemoteConfigManager::ValuesDictionary().clear();
  Nimbo::NBAPIHelpers::ReloadSecret();
  Nimbo::NBAPIHelpers::ClearApiUrl();
  Nimbo::NBBWRemoteConfig::ResetProcessState();
}

ScopedTimeZone::ScopedTimeZone(const char* zone) {
  // Copied, because setenv may invalidate the pointer from getenv.
  if (const char* tz = std::getenv("TZ")) previous_ = tz;
  ::setenv("TZ", zone, 1);
  ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (previous_) {
    ::setenv("TZ", previous_->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

bool StepUntil(engine::HeadlessDriver& driver, const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    driver.engine().http().Wait(std::chrono::milliseconds(5));
    driver.Step();
  }
  // The last Step may have made it true; with maxFrames 0 this is the only check.
  return done();
}

}  // namespace nimbo_test

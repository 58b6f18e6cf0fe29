/*
 * Reaches the running engine's application handle and settings through its host, looked up anew by
 * each static function. The dependency check answers through the host's queue and opens the gate
 * that a fetch tests before sending.
 */
#include "Platform/RemoteConfigService/RemoteConfigApp.h"

#include <utility>

#include "Engine/Device/Application.h"
#include "Platform/RemoteConfigService/RemoteConfigHost.h"

namespace platform {

void RemoteConfigApp::CheckAndFixDependenciesAsync(CheckDone done) {
  RemoteConfigHost& host = RemoteConfigHost::Current();
  host.Later([&host, done = std::move(done)] {
    // Read when the continuation runs, so a setting changed after the call still counts.
    const DependencyStatus status = host.settings.dependencyStatus;
    // Availability sticks: a later check with another status does not withdraw it.
    host.app.available_ = host.app.available_ || status == DependencyStatus::Available;
    if (done) done(status);
  });
}

RemoteConfigApp* RemoteConfigApp::DefaultInstance() { return &RemoteConfigHost::Current().app; }

RemoteConfigSettings& RemoteConfigApp::Settings() { return RemoteConfigHost::Current().settings; }

std::string RemoteConfigApp::AppId() const {
  if (!host_.settings.appId.empty()) return host_.settings.appId;
  return host_.engine().application().identifier();
}

}  // namespace platform

#pragma once
// The hosted remote-configuration client's application handle: the dependency check that
// must pass before the client is used, and the default application it then hands out.
// One per running engine, as one per process on a device.
#include <functional>
#include <string>

#include "Platform/RemoteConfigService/DependencyStatus.h"
#include "Platform/RemoteConfigService/RemoteConfigSettings.h"

namespace platform {

class RemoteConfigHost;

class RemoteConfigApp {
 public:
  using CheckDone = std::function<void(DependencyStatus)>;

  // Answers on a later frame, on the main thread, with the status the settings play.
  static void CheckAndFixDependenciesAsync(CheckDone done);
  // The default application of the running engine.
  static RemoteConfigApp* DefaultInstance();
  // The running engine's settings; a fetch reads them when it starts.
  static RemoteConfigSettings& Settings();

  const std::string& Name() const { return name_; }
  // True once a dependency check has answered Available.
  bool dependenciesAvailable() const { return available_; }
  // The settings' application id, else the running application's identifier.
  std::string AppId() const;

 private:
  friend class RemoteConfigHost;
  explicit RemoteConfigApp(RemoteConfigHost& host) : host_(host) {}

  RemoteConfigHost& host_;
  std::string name_ = "[DEFAULT]";
  bool available_ = false;
};

}  // namespace platform

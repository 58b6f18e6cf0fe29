#pragma once
// The remote-configuration provider under the remote-configuration manager: entries from
// the publisher's API server, cached in "remoteConfig.json", fetched once per process.
#include <memory>
#include <string>

#include "Nimbo/Core/NBKeys.h"
#include "Nimbo/Core/NBSubscription.h"
#include "Nimbo/RemoteConfig/BWRemoteConfig/NBBWRemoteConfigAbstract.h"
#include "Nimbo/RemoteConfig/BWRemoteConfig/NBBWRemoteConfigSettings.h"

namespace Nimbo {

class NBBWRemoteConfig : public NBBWRemoteConfigAbstract {
 public:
  // Set once this process fetched; later initializations do not fetch again.
  static inline bool isInit = false;

  // A new engine in the same process (tests, tools) starts a new session: it may fetch again.
  static void ResetProcessState() { isInit = false; }

  std::shared_ptr<NBBWRemoteConfigSettings> Settings() const override {
    return NBBWRemoteConfigSettings::settings();
  }
  NBModule* Parent() const override;
  std::string EventName() const override { return "BW RemoteConfig"; }
  std::string RemoteConfigKey() const override {
    return std::string(NBKeys::BWRemoteConfigEnabled.name);
  }

 protected:
  bool FetchStarted() const override { return isInit; }
  void SetFetchStarted() override { isInit = true; }

  void InitializeCallbacks() override;
  void ClearInitialization() override;

 private:
  NBSubscription<> _managerInitialization;
};

}  // namespace Nimbo

#pragma once
// How the remote-configuration stand-in behaves for one application run: where it fetches
// from and which failures it plays.
#include <string>

#include "Platform/RemoteConfigService/DependencyStatus.h"

namespace platform {

struct RemoteConfigSettings {
  // The server that answers GET /v1/remoteconfig/<app id>, without a trailing slash. Empty:
  // not configured, and every fetch fails.
  std::string serverUrl;
  // Empty: the application identifier of the running engine.
  std::string appId;
  // What the dependency check answers (anything but Available plays a broken install).
  DependencyStatus dependencyStatus = DependencyStatus::Available;
  // A fetch that takes longer fails.
  double fetchTimeoutSeconds = 10.0;
  // Every fetch request is appended to this file of the data folder (empty: not kept).
  std::string outboxFile = "RemoteConfigService.outbox.jsonl";
};

}  // namespace platform

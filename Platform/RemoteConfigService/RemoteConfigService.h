#pragma once
// A stand-in for the hosted remote-configuration client: defaults, a fetch over HTTP from
// the configured server, activation of the fetched values and typed reads. Every operation
// answers on the main thread from the frame loop and none blocks a frame. Nothing fetched
// is visible before it is activated.
#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Net/HttpClient.h"
#include "Platform/RemoteConfigService/ConfigValue.h"

namespace platform {

class RemoteConfigHost;

enum class LastFetchStatus { NoFetchYet, Success, Failure, Pending };

struct ConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::NoFetchYet;
  // Calendar time of the last successful fetch (0: none yet).
  std::time_t fetchTime = 0;
  // Why the last fetch failed (empty after a success).
  std::string lastFailure;
};

class RemoteConfigService {
 public:
  using Values = std::map<std::string, std::string, std::less<>>;
  using Done = std::function<void()>;
  using ActivateDone = std::function<void(bool activated)>;

  // The client of the running engine's default application.
  static RemoteConfigService& DefaultInstance();

  // Replaces the defaults; completes on a later frame.
  void SetDefaultsAsync(Values defaults, Done done);
  // Asks the server unless a successful fetch is younger than `cacheLifetime` (zero: always
  // ask). Completes whether or not it succeeded; Info tells which. A fetch asked for while
  // one is under way completes with it.
  void FetchAsync(std::chrono::seconds cacheLifetime, Done done);
  const ConfigInfo& Info() const { return info_; }
  // Makes the last successfully fetched values the active ones; `activated` is false when
  // there was nothing new to activate.
  void ActivateAsync(ActivateDone done);
  // The active value, else the default, else an empty static value.
  ConfigValue GetValue(std::string_view key) const;

 private:
  friend class RemoteConfigHost;
  explicit RemoteConfigService(RemoteConfigHost& host) : host_(host) {}

  void StartRequest();
  void OnAnswer(const engine::HttpResponse& response);
  void Finish(std::optional<Values> fetched, std::string failure);
  void RecordInOutbox(const engine::HttpRequest& request) const;

  RemoteConfigHost& host_;
  Values defaults_;
  Values active_;
  std::optional<Values> fetched_;  // a successful fetch not yet activated
  ConfigInfo info_;
  std::vector<Done> waiting_;  // completions of the fetch under way
};

}  // namespace platform

#pragma once
// The remote-configuration provider's work: applies the cached entries at start, fetches
// configs and A/B tests from the publisher's API server once per process, keeps the device
// in its A/B test cohort, merges everything into the value store and writes the cache back.
//
// Merge order: configs in reverse cache order, then the A/B test, so a test's values win
// over configs and, among configs, the one stored first in the cache wins.
#include <ctime>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Net/HttpClient.h"
#include "Nimbo/Core/NBModuleAbstract.h"
#include "Nimbo/Core/NBModuleCallbacks.h"
#include "Nimbo/RemoteConfig/BWRemoteConfig/NBBWRemoteConfigSettings.h"
#include "Nimbo/Tools/Utils/JSONNode.h"

namespace Nimbo {

class NBBWRemoteConfig;

class NBBWRemoteConfigAbstract
    : public NBModuleAbstract<NBBWRemoteConfig, NBModuleCallbacks, NBBWRemoteConfigSettings> {
 public:
  using FetchCallback = std::function<void(bool)>;

  static constexpr std::string_view KEY_ID = "id";
  static constexpr std::string_view KEY_NAME = "name";
  static constexpr std::string_view KEY_START_TS = "startTs";
  static constexpr std::string_view KEY_END_TS = "endTs";
  static constexpr std::string_view KEY_MATURATION_TIME = "maturationTime";
  static constexpr std::string_view KEY_COHORT = "cohort";
  static constexpr std::string_view KEY_APP_ID = "app_id";
  static constexpr std::string_view KEY_TYPE = "type";
  static constexpr std::string_view KEY_OS = "os";
  static constexpr std::string_view KEY_BUILD = "build";
  static constexpr std::string_view KEY_DEVICE_ID = "device_id";
  static constexpr std::string_view KEY_STATUS = "status";
  static constexpr std::string_view KEY_QUALITY = "quality";
  static constexpr std::string_view KEY_LAST_UPDATE_USERID = "lastUpdateUserId";
  static constexpr std::string_view KEY_UPDATE_TIME = "updateTime";
  static constexpr std::string_view KEY_PARAMS = "params";
  static constexpr std::string_view KEY_PARAM_NAME = "param_name";
  static constexpr std::string_view KEY_PARAM_VALUE = "param_value";
  static constexpr std::string_view VALUE_CONFIG = "CONFIG";
  static constexpr std::string_view VALUE_ABTEST = "ABTEST";
  static constexpr std::string_view VALUE_CANCELED = "CANCELED";
  static constexpr int DEFAULT_MATURATION_TIME = 7;
  static constexpr std::string_view API_PATH = "/v1/abtests/";

  // --- Entry tests, pure functions of a node -----------------------------------------
  static bool IsNode(const JSONNode& node, std::string_view key, std::string_view value);
  static std::string GetNodeValue(const JSONNode& node, std::string_view key);
  static bool IsCanceled(const JSONNode& node) { return IsNode(node, KEY_STATUS, VALUE_CANCELED); }
  static bool IsConfig(const JSONNode& node) { return IsNode(node, KEY_TYPE, VALUE_CONFIG); }
  static bool IsAbTest(const JSONNode& node) { return IsNode(node, KEY_TYPE, VALUE_ABTEST); }

  // The whole days of "maturationTime" (blanks around the number allowed); throws
  // std::invalid_argument for anything else.
  static int MaturationDays(const JSONNode& node);
  // "startTs" in any form a cache may hold: the invariant text, ISO 8601, then the
  // locale's own date-and-time form (caches written by other builds).
  static std::optional<std::time_t> ParseStartTs(std::string_view text);
  // Why an A/B test cannot be used (its "maturationTime" is not a number of days, or, when
  // `withStart`, its "startTs" is not a date), or nullopt when it can.
  static std::optional<std::string> AbTestFault(const JSONNode& node, bool withStart);
  // Why a parsed answer is not a list of entries (an array or object of entry objects),
  // or nullopt when it is one.
  static std::optional<std::string> AnswerFault(const JSONNode& answer);

  // "MM/dd/yyyy HH:mm:ss", local time: how the join time is stored.
  static std::string InvariantDateText(std::time_t when);
  // The locale's own date-and-time form, the last fallback for caches of other builds.
  static bool ParseCurrentCultureDate(const std::string& text, std::time_t& out);

  // --- Read accessors --------------------------------------------------------------
  const std::string& RemoteConfigApiPath() const { return _remoteConfigApi; }
  const JSONNode& CurrentCache() const { return _cache; }
  const std::optional<JSONNode>& ResponseAbtest() const { return _responseAbtest; }
  const std::vector<JSONNode>& ResponseConfigs() const { return _responseConfigs; }
  bool IsNewUser() const { return isNewUser; }

 protected:
  NBBWRemoteConfigAbstract() = default;
  NBBWRemoteConfigAbstract(const NBBWRemoteConfigAbstract&) = default;

  // Whether this process already fetched (the concrete module keeps it class-wide).
  virtual bool FetchStarted() const = 0;
  virtual void SetFetchStarted() = 0;

  void OnAwake() override;
  // The core may have started the tree (and this module's fetch) before this start step:
  // the cache is then already in force and is not merged a second time.
  void OnStart() override;
  void InitializeModule() override;

  // Start step: the values of the cache, before any network traffic.
  void ApplyCachedValues();

  virtual void FetchData(FetchCallback callback);
  void FetchDataFromApi(FetchCallback callback);
  void SetRequestURL();
  // The signed headers go on this request only: as process-wide defaults they would also
  // reach every other host the game talks to.
  void SetRequestHeader();
  void PrintRequest();
  virtual void OnFetchedData(FetchCallback callback);
  // No retry: the values applied from the cache stay in force and the file is not touched.
  void FetchFailed(const std::string& error, const FetchCallback& callback);

  void GetCache();
  // Throws for text that is not JSON or JSON that is not a list of entries, before
  // anything changed.
  void GetResponse(const std::string& text);
  void HandleResponse(const JSONNode& response);
  void MergeCacheWithResponse();
  // Configs the server no longer sends disappear from the device.
  void UpdateCacheConfigs();
  // Only the first session joins a test; a returning user keeps a valid test until the
  // server cancels that very test, and loses it once it matured.
  void UpdateCacheAbtest();
  void ChangeAbtestCohort();
  void SendCohortToAnalytics();
  void UpdateRemoteConfigValues();
  void UpdateCurrentAbTest();
  std::vector<JSONNode> SortCache() const;
  void MergeNode(const JSONNode& node);
  void MergeVariables(const JSONNode& params);
  // Only names with a registered default take a remote value; numbers become doubles.
  void MergeVariable(const std::string& name, const JSONNode& node);
  bool IsStillMaturating(const JSONNode& node);
  bool IsValidAbTest(const JSONNode& node);
  void LogConfigs();

  std::string _remoteConfigApi;
  JSONNode _cache = JSONNode::NewObject();
  std::optional<JSONNode> _cacheAbtest;
  std::optional<JSONNode> _responseAbtest;
  std::vector<JSONNode> _cacheConfigs;
  std::vector<JSONNode> _responseConfigs;
  bool isNewUser = true;
  std::string _requestInfo;
  std::string _responseInfo;
  engine::HttpHeaders _requestHeaders;
  bool _cacheApplied = false;

 private:
  // Drops an unusable A/B test with one error line per test and process run of this module.
  void DropAbTest(const std::string& name, const std::string& why, const char* where);

  std::set<std::string> _reportedAbTests;
};

}  // namespace Nimbo

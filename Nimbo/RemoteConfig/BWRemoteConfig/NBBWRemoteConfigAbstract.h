#pragma once
// The generic remote-configuration provider: applies the cached entries at start, fetches
// configs and A/B tests from the publisher's API server once per process, keeps the device
// in its A/B test cohort, merges everything into the value store and writes the cache back.
//
// Merge order: configs in reverse cache order, then the A/B test, so a test's values win
// over configs and, among configs, the one stored first in the cache wins.
#include <charconv>
#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Log.h"
#include "Engine/Device/Application.h"
#include "Engine/Net/HttpClient.h"
#include "Nimbo/Core/NBCore.h"
#include "Nimbo/Core/NBModuleAbstract.h"
#include "Nimbo/Core/Utils/NBDiagnostics.h"
#include "Nimbo/RemoteConfig/BWRemoteConfig/Cache.h"
#include "Nimbo/RemoteConfig/NBABTest.h"
#include "Nimbo/RemoteConfig/NBRemoteConfig.h"
#include "Nimbo/RemoteConfig/NBRemoteConfigManager.h"
#include "Nimbo/Tools/Utils/JSONNode.h"
#include "Nimbo/Tools/Utils/NBAPIHelpers.h"

namespace Nimbo {

template <class TModule, class TCallbacks, class TSettings>
class NBBWRemoteConfigAbstract : public NBModuleAbstract<TModule, TCallbacks, TSettings> {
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
  static bool IsNode(const JSONNode& node, std::string_view key, std::string_view value) {
    return node.IsObject() && node.HasKey(key) && node[key].Value() == value;
  }
  static std::string GetNodeValue(const JSONNode& node, std::string_view key) {
    return node.IsObject() && node.HasKey(key) ? node[key].Value() : std::string();
  }
  static bool IsCanceled(const JSONNode& node) { return IsNode(node, KEY_STATUS, VALUE_CANCELED); }
  static bool IsConfig(const JSONNode& node) { return IsNode(node, KEY_TYPE, VALUE_CONFIG); }
  static bool IsAbTest(const JSONNode& node) { return IsNode(node, KEY_TYPE, VALUE_ABTEST); }

  // The whole days of "maturationTime" (blanks around the number allowed); throws
  // std::invalid_argument for anything else, which fails the fetch that met it.
  static int MaturationDays(const JSONNode& node) {
    const std::string raw = GetNodeValue(node, KEY_MATURATION_TIME);
    std::string_view text = raw;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty()) return DEFAULT_MATURATION_TIME;
    if (text.front() == '+') text.remove_prefix(1);
    int days = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), days);
    if (ec != std::errc() || end != text.data() + text.size()) {
      throw std::invalid_argument("maturationTime is not a whole number of days: \"" + raw +
                                  "\"");
    }
    return days;
  }

  // "MM/dd/yyyy HH:mm:ss", local time: how the join time is stored.
  static std::string InvariantDateText(std::time_t when) { return NBCore::FormatInvariantDate(when); }

  // The locale's own date-and-time form, the fallback for caches written by other builds.
  static bool ParseCurrentCultureDate(const std::string& text, std::time_t& out) {
    std::tm local{};
    const char* end = strptime(text.c_str(), "%c", &local);
    if (!end || *end != '\0') return false;
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    if (t == static_cast<std::time_t>(-1)) return false;
    out = t;
    return true;
  }

  // --- Read accessors --------------------------------------------------------------
  const std::string& RemoteConfigApiPath() const { return _remoteConfigApi; }
  const JSONNode& CurrentCache() const { return _cache; }
  const std::optional<JSONNode>& ResponseAbtest() const { return _responseAbtest; }
  const std::vector<JSONNode>& ResponseConfigs() const { return _responseConfigs; }
  bool IsNewUser() const { return isNewUser; }

 protected:
  using Base = NBModuleAbstract<TModule, TCallbacks, TSettings>;

  NBBWRemoteConfigAbstract() = default;
  NBBWRemoteConfigAbstract(const NBBWRemoteConfigAbstract&) = default;

  // Whether this process already fetched (the concrete module keeps it class-wide).
  virtual bool FetchStarted() const = 0;
  virtual void SetFetchStarted() = 0;

  void OnAwake() override { _remoteConfigApi = NBAPIHelpers::ApiUrl() + std::string(API_PATH); }

  // The core may have started the tree (and this module's fetch) before this start step:
  // the cache is then already in force and is not merged a second time.
  void OnStart() override {
    if (!_cacheApplied) ApplyCachedValues();
  }

  void InitializeModule() override {
    if (FetchStarted()) return;
    if (NBCore::Instance().CurrentSessionNumber() != 1) isNewUser = false;
    Cache::Initialize();
    SetFetchStarted();
    // The cache must be in force before the first byte goes out, whatever order the
    // engine started the modules in.
    if (!_cacheApplied) ApplyCachedValues();
    FetchData(nullptr);
  }

  // Start step: the values of the cache, before any network traffic.
  void ApplyCachedValues() {
    _cacheApplied = true;
    GetCache();
    for (const JSONNode& node : SortCache()) MergeNode(node);
    UpdateCurrentAbTest();
  }

  virtual void FetchData(FetchCallback callback) {
    // The QA console (a later module) answers here with the tester's selection instead of
    // the network: _responseInfo = NBQAModeConsole::GetRCVariablesSetting() and
    // OnFetchedData(callback) at once, when NBQAModeConsole::IsInQAMode().
    FetchDataFromApi(std::move(callback));
  }

  void FetchDataFromApi(FetchCallback callback) {
    SetRequestURL();
    SetRequestHeader();
    PrintRequest();
    engine::HttpRequest request;
    request.method = "GET";
    request.url = _remoteConfigApi;
    request.headers = _requestHeaders;
    engine::Ref<engine::Behaviour> self(this);
    engine::Engine::Current().http().Send(
        std::move(request), [this, self, callback](const engine::HttpResponse& response) {
          if (!self) return;  // the module went away with its scene
          if (!response.ok) {
            FetchFailed(response.error + (response.body.empty() ? "" : " " + response.body),
                        callback);
            return;
          }
          _responseInfo = response.body;
          OnFetchedData(callback);
        });
  }

  void SetRequestURL() {
    _remoteConfigApi += engine::Engine::Current().application().identifier();
  }

  // The signed headers go on this request only: as process-wide defaults they would also
  // reach every other host the game talks to.
  void SetRequestHeader() {
    const auto& app = engine::Engine::Current().application();
    _requestHeaders = {
        {"Content-Type", "application/json"},
        {"User-Agent", app.deviceModel()},
        {"Authorization",
         "HMAC " + NBAPIHelpers::GetBitString() + " " + NBAPIHelpers::CreateToken(_remoteConfigApi)},
        {"x-device-id", app.deviceUniqueIdentifier()},
        {"x-app-build", app.version()},
        {"x-os-version", app.operatingSystem()},
    };
    _requestInfo = "GET " + _remoteConfigApi;
    this->Log(_requestInfo);
  }

  void PrintRequest() {
    try {
      std::string line = "Request sent : curl " + _remoteConfigApi + " ";
      for (const auto& [name, value] : _requestHeaders) {
        if (name == "Authorization") continue;
        line += "-H \"" + name + ": " + value + "\" ";
      }
      this->Log(line);
    } catch (...) {
      this->Log("Exception :" + NBDiagnostics::CurrentExceptionText());
    }
  }

  virtual void OnFetchedData(FetchCallback callback) {
    try {
      GetCache();
      GetResponse(_responseInfo);
      MergeCacheWithResponse();
      UpdateRemoteConfigValues();
      Cache::SaveCache(_cache);
      this->Log("Fetch OK");
      const auto main = NBMainSettings::settings();
      if (!main || main->ApiKey.empty()) {
        this->LogError("Brightwell's API Key is missing in NBMainSettings.");
      }
      LogConfigs();
    } catch (...) {
      FetchFailed(NBDiagnostics::CurrentExceptionText(), callback);
      return;
    }
    this->InitializationComplete(true);
    if (callback) callback(true);
  }

  // No retry: the values applied from the cache stay in force and the file is not touched.
  void FetchFailed(const std::string& error, const FetchCallback& callback) {
    this->Log("Fetch KO");
    engine::Log::Warning(error);
    this->InitializationComplete(false);
    if (callback) callback(false);
  }

  void GetCache() {
    _cache = Cache::GetRoot();
    _cacheAbtest.reset();
    _cacheConfigs.clear();
    for (const std::string& key : _cache.Keys()) {
      const JSONNode node = _cache[key];
      if (IsAbTest(node)) {
        _cacheAbtest = node;
      } else if (IsConfig(node)) {
        _cacheConfigs.push_back(node);
      } else {
        _cache.Remove(std::string_view(key));
      }
    }
  }

  // Throws for text that is not JSON or JSON that is not a container of entries, before
  // anything changed.
  void GetResponse(const std::string& text) {
    const JSONNode response = JSONNode::Parse(text);
    if (!response.IsArray() && !response.IsObject()) {
      throw std::runtime_error("The response is not a list of entries: " + text);
    }
    _responseAbtest.reset();
    _responseConfigs.clear();
    HandleResponse(response);
  }

  void HandleResponse(const JSONNode& response) {
    for (const JSONNode& entry : response.Values()) {
      this->Log(entry.ToString());
      const bool known = IsConfig(entry) || IsAbTest(entry);
      if (known && GetNodeValue(entry, KEY_NAME).empty()) {
        // The name is the cache key: without one the entry cannot be kept apart.
        this->LogWarning("Entry without a name ignored: " + entry.ToString());
        continue;
      }
      if (IsConfig(entry)) {
        _responseConfigs.push_back(entry);
      } else if (IsAbTest(entry)) {
        _responseAbtest = entry;
      }
    }
  }

  void MergeCacheWithResponse() {
    UpdateCacheConfigs();
    UpdateCacheAbtest();
  }

  // Configs the server no longer sends disappear from the device.
  void UpdateCacheConfigs() {
    for (const std::string& key : _cache.Keys()) {
      if (IsConfig(_cache[key])) _cache.Remove(std::string_view(key));
    }
    for (const JSONNode& entry : _responseConfigs) _cache.Add(GetNodeValue(entry, KEY_NAME), entry);
  }

  // Only the first session joins a test; a returning user keeps a valid test until the
  // server cancels that very test, and loses it once it matured.
  void UpdateCacheAbtest() {
    if (isNewUser) {
      ChangeAbtestCohort();
      return;
    }
    if (_cacheAbtest && IsValidAbTest(*_cacheAbtest)) {
      const std::string name = GetNodeValue(*_cacheAbtest, KEY_NAME);
      if (_responseAbtest && GetNodeValue(*_responseAbtest, KEY_NAME) == name &&
          IsCanceled(*_responseAbtest)) {
        _cache.Remove(std::string_view(name));
      }
      return;
    }
    if (_cacheAbtest) _cache.Remove(std::string_view(GetNodeValue(*_cacheAbtest, KEY_NAME)));
  }

  void ChangeAbtestCohort() {
    if (!_responseAbtest) {
      this->Log("Response doesn't contain any A/B Test");
      return;
    }
    const std::string name = GetNodeValue(*_responseAbtest, KEY_NAME);
    this->Log("Attribution changed with new A/B Test : " + name);
    _cacheAbtest = _responseAbtest;
    SendCohortToAnalytics();
    JSONNode test = *_cacheAbtest;
    test.Add(KEY_START_TS, JSONNode(InvariantDateText(engine::Engine::Current().application().Now())));
    _cache.Add(name, test);
  }

  void SendCohortToAnalytics() {
    // Analytics (the facade of a later module): the cohort's design event,
    //   NBAnalytics::NewDesignEvent("RemoteConfigCohort:" + GetNodeValue(*_cacheAbtest, KEY_ID));
  }

  void UpdateRemoteConfigValues() {
    for (const JSONNode& node : SortCache()) MergeNode(node);
    UpdateCurrentAbTest();
  }

  void UpdateCurrentAbTest() {
    if (!_cacheAbtest) {
      this->Log("No current A/B Test running.");
      return;
    }
    NBRemoteConfigManager::Instance().CurrentABTest = NBABTest::FromNode(*_cacheAbtest);
  }

  std::vector<JSONNode> SortCache() const {
    std::vector<JSONNode> sorted;
    for (const std::string& key : _cache.Keys()) {
      const JSONNode node = _cache[key];
      if (IsAbTest(node)) {
        sorted.push_back(node);
      } else {
        sorted.insert(sorted.begin(), node);
      }
    }
    return sorted;
  }

  void MergeNode(const JSONNode& node) {
    if (node.HasKey(KEY_PARAMS)) {
      MergeVariables(node[KEY_PARAMS]);
    } else if (node.HasKey(KEY_PARAM_NAME)) {
      MergeVariable(node[KEY_PARAM_NAME].Value(), node[KEY_PARAM_VALUE]);
    }
  }

  void MergeVariables(const JSONNode& params) {
    if (!params.IsObject()) return;
    for (const std::string& name : params.Keys()) MergeVariable(name, params[name]);
  }

  // Only names with a registered default take a remote value; numbers become doubles.
  void MergeVariable(const std::string& name, const JSONNode& node) {
    auto& values = NBRemoteConfigManager::ValuesDictionary();
    const auto it = values.find(name);
    if (it == values.end()) return;
    if (node.IsBoolean()) {
      it->second = node.AsBool();
    } else if (node.IsNumber()) {
      it->second = node.AsDouble();
    } else {
      it->second = node.IsObject() || node.IsArray() ? node.ToString() : node.Value();
    }
    this->Log(name + " = " + NBRemoteConfig::ToText(it->second));
  }

  bool IsStillMaturating(const JSONNode& node) {
    const std::string startTs = GetNodeValue(node, KEY_START_TS);
    if (startTs.empty()) return false;
    std::time_t start = 0;
    if (!NBCore::ParseInvariantDate(startTs, start)) {
      this->LogWarning("Current date is not stored with InvariantCulture format!");
      if (!ParseCurrentCultureDate(startTs, start)) {
        throw std::invalid_argument("startTs is not a date: \"" + startTs + "\"");
      }
    }
    const std::int64_t days = MaturationDays(node);
    const std::int64_t end = static_cast<std::int64_t>(start) + days * 86400;
    return static_cast<std::int64_t>(engine::Engine::Current().application().Now()) < end;
  }

  bool IsValidAbTest(const JSONNode& node) {
    return !node.IsNull() && !IsCanceled(node) && IsStillMaturating(node);
  }

  static std::string NodeText(const JSONNode& node) {
    return node.IsObject() || node.IsArray() ? node.ToString() : node.Value();
  }

  void LogConfigs() {
    for (const JSONNode& config : _responseConfigs) this->Log(config.ToString());
    if (!_responseAbtest) return;
    for (const std::string& key : _responseAbtest->Keys()) {
      this->Log("[" + key + ", " + NodeText((*_responseAbtest)[key]) + "]");
    }
  }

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
};

}  // namespace Nimbo

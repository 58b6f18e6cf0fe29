/*
 * Applies cached configs and A/B tests to the value store, then fetches the current ones and does
 * so again with the merged result. ApplyCachedValues runs from OnStart or InitializeModule,
 * whichever comes first, and InitializeModule then sends the request. The answer passes through
 * OnFetchedData: reload the cache, parse, merge, save, apply. _cache and _cacheAbtest mirror the
 * file, the _response members hold the last accepted answer, and an exception on that path ends in
 * FetchFailed.
 */
#include "Nimbo/RemoteConfig/BWRemoteConfig/NBBWRemoteConfigAbstract.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "Engine/Core/Engine.h"
#include "Engine/Log/Log.h"
#include "Engine/Device/Application.h"
#include "Nimbo/Core/NBCore.h"
#include "Nimbo/Core/NBRemoteValueStore.h"
#include "Nimbo/Core/Settings/NBMainSettings.h"
#include "Nimbo/Core/Utils/NBDateText.h"
#include "Nimbo/Core/Utils/NBDiagnostics.h"
#include "Nimbo/RemoteConfig/BWRemoteConfig/Cache.h"
#include "Nimbo/RemoteConfig/BWRemoteConfig/NBBWRemoteConfig.h"
#include "Nimbo/RemoteConfig/NBABTest.h"
#include "Nimbo/RemoteConfig/NBRemoteConfigManager.h"
#include "Nimbo/Tools/Utils/LogExcerpt.h"
#include "Nimbo/Tools/Utils/NBAPIHelpers.h"

namespace Nimbo {

namespace {

// Far beyond any test length, and small enough for calendar arithmetic.
constexpr int kMaxMaturationDays = 100000;

// Objects and arrays are serialised whole, while other nodes give their plain value.
std::string NodeText(const JSONNode& node) {
  return node.IsObject() || node.IsArray() ? node.ToString() : node.Value();
}

}  // namespace

bool NBBWRemoteConfigAbstract::IsNode(const JSONNode& node, std::string_view key,
                                      std::string_view value) {
  return node.IsObject() && node.HasKey(key) && node[key].Value() == value;
}

// A missing key and an empty value look the same to callers: an empty name makes HandleResponse
// skip the entry, and an empty maturation time means the default.
std::string NBBWRemoteConfigAbstract::GetNodeValue(const JSONNode& node, std::string_view key) {
  return node.IsObject() && node.HasKey(key) ? node[key].Value() : std::string();
}

// A missing or blank value gives the default of 7 days. " +14 " is trimmed to "+14", loses its
// sign and gives 14. "7.5" is refused because parsing stops at the dot, and 100001 because it
// exceeds the limit. Negative numbers down to -100000 pass and put the end of the test before its
// start.
int NBBWRemoteConfigAbstract::MaturationDays(const JSONNode& node) {
  const std::string raw = GetNodeValue(node, KEY_MATURATION_TIME);
  std::string_view text = raw;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return DEFAULT_MATURATION_TIME;
  // std::from_chars does not accept a leading plus sign.
  if (text.front() == '+') text.remove_prefix(1);
  int days = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), days);
  if (ec != std::errc() || end != text.data() + text.size() || days < -kMaxMaturationDays ||
      days > kMaxMaturationDays) {
    throw std::invalid_argument("maturationTime is not a whole number of days: \"" +
                                LogExcerpt(raw, 64) + "\"");
  }
  return days;
}

bool NBBWRemoteConfigAbstract::ParseCurrentCultureDate(const std::string& text, std::time_t& out) {
  std::tm local{};
  const char* end = strptime(text.c_str(), "%c", &local);
  // Text left over after the date means that the format did not really match.
  if (!end || *end != '\0') return false;
  // A negative value lets mktime work out whether daylight saving applied on that date.
  local.tm_isdst = -1;
  const std::time_t t = std::mktime(&local);
  if (t == static_cast<std::time_t>(-1)) return false;
  out = t;
  return true;
}

std::optional<std::time_t> NBBWRemoteConfigAbstract::ParseStartTs(std::string_view text) {
  if (auto when = NBDateText::Parse(text)) return when;
  std::time_t when = 0;
  // strptime needs a terminated string, which a string_view does not guarantee, hence the copy.
  if (ParseCurrentCultureDate(std::string(text), when)) return when;
  return std::nullopt;
}

// Turns the exception of MaturationDays into a reason, so that one bad test can be dropped without
// failing the whole cache or answer. An empty start is no fault here; IsStillMaturating later
// treats such a test as over.
std::optional<std::string> NBBWRemoteConfigAbstract::AbTestFault(const JSONNode& node,
                                                                 bool withStart) {
  try {
    MaturationDays(node);
  } catch (const std::invalid_argument& e) {
    return std::string(e.what());
  }
  if (!withStart) return std::nullopt;
  const std::string start = GetNodeValue(node, KEY_START_TS);
  if (!start.empty() && !ParseStartTs(start)) {
    return "startTs is not a date: \"" + LogExcerpt(start, 64) + "\"";
  }
  return std::nullopt;
}

// An empty array or object is a valid answer and clears the cached configs in the merge. Otherwise
// each member must be an object and at least one must have a type; untyped members beside a typed
// one pass here and are skipped by HandleResponse.
std::optional<std::string> NBBWRemoteConfigAbstract::AnswerFault(const JSONNode& answer) {
  if (!answer.IsArray() && !answer.IsObject()) return "not an array or object";
  bool typed = false;
  for (const JSONNode& entry : answer.Values()) {
    if (!entry.IsObject()) return "a member is not an entry object";
    typed = typed || entry.HasKey(KEY_TYPE);
  }
  // {"error": {...}} is an answer about the request, not an empty list of entries.
  if (answer.Count() > 0 && !typed) return "no member is a typed entry";
  return std::nullopt;
}

std::string NBBWRemoteConfigAbstract::InvariantDateText(std::time_t when) {
  return NBDateText::FormatInvariant(when);
}

void NBBWRemoteConfigAbstract::OnAwake() {
  // Only the base is set here; SetRequestURL appends the application identifier to it, so this
  // must have run before a fetch.
  _remoteConfigApi = NBAPIHelpers::ApiUrl() + std::string(API_PATH);
}

void NBBWRemoteConfigAbstract::OnStart() {
  if (!_cacheApplied) ApplyCachedValues();
}

void NBBWRemoteConfigAbstract::InitializeModule() {
  if (FetchStarted()) return;
  // isNewUser starts out true and decides in UpdateCacheAbtest whether this device may join a
  // test, so it has to be settled before the fetch.
  if (NBCore::Instance().CurrentSessionNumber() != 1) isNewUser = false;
  Cache::Initialize();
  // Set before sending, so another initialization while the request is under way does not send a
  // second one. A failed fetch does not clear it.
  SetFetchStarted();
  // The cache must be in force before the first byte goes out, whatever order the
  // engine started the modules in.
  if (!_cacheApplied) ApplyCachedValues();
  FetchData(nullptr);
}

void NBBWRemoteConfigAbstract::ApplyCachedValues() {
  // Setting the flag first makes OnStart and InitializeModule share a single merge. Tests are
  // checked only for readability here; whether one has matured is decided in UpdateCacheAbtest,
  // after an answer has arrived.
  _cacheApplied = true;
  GetCache();
  for (const JSONNode& node : SortCache()) MergeNode(node);
  UpdateCurrentAbTest();
}

void NBBWRemoteConfigAbstract::FetchData(FetchCallback callback) {
  // The QA console (a later module) answers here with the tester's selection instead of
  // the network: _responseInfo = NBQAModeConsole::GetRCVariablesSetting() and
  // OnFetchedData(callback) at once, when NBQAModeConsole::IsInQAMode().
  FetchDataFromApi(std::move(callback));
}

void NBBWRemoteConfigAbstract::FetchDataFromApi(FetchCallback callback) {
  // The order matters: the token in the headers is created from the complete URL, and PrintRequest
  // shows both.
  SetRequestURL();
  SetRequestHeader();
  PrintRequest();
  engine::HttpRequest request;
  request.method = "GET";
  request.url = _remoteConfigApi;
  request.headers = _requestHeaders;
  // The response arrives later, so the callback checks this reference before it touches any
  // member.
  engine::Ref<engine::Behaviour> self(this);
  engine::Engine::Current().http().Send(
      std::move(request), [this, self, callback](const engine::HttpResponse& response) {
        if (!self) return;  // the module went away with its scene
        if (!response.ok) {
          FetchFailed(response.error + (response.body.empty() ? "" : " " + LogExcerpt(response.body)),
                      callback);
          return;
        }
        _responseInfo = response.body;
        OnFetchedData(callback);
      });
}

void NBBWRemoteConfigAbstract::SetRequestURL() {
  // Appends in place, so a second call without OnAwake in between would add the identifier twice.
  // With "com.example.game" the URL ends in "/v1/abtests/com.example.game".
  _remoteConfigApi += engine::Engine::Current().application().identifier();
}

void NBBWRemoteConfigAbstract::SetRequestHeader() {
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
  Log(_requestInfo);
}

void NBBWRemoteConfigAbstract::PrintRequest() {
  // A failure while building or writing this line is logged and does not stop the request.
  try {
    std::string line = "Request sent : curl " + _remoteConfigApi + " ";
    for (const auto& [name, value] : _requestHeaders) {
      // The signed token is kept out of the log.
      if (name == "Authorization") continue;
      line += "-H \"" + name + ": " + value + "\" ";
    }
    Log(line);
  } catch (...) {
    Log("Exception :" + NBDiagnostics::CurrentExceptionText());
  }
}

void NBBWRemoteConfigAbstract::OnFetchedData(FetchCallback callback) {
  try {
    // Rebuilds the cache state from the file, so the merge starts from what is stored rather than
    // from earlier changes in memory.
    GetCache();
    GetResponse(_responseInfo);
    MergeCacheWithResponse();
    // Written before anything applies: a cache that cannot be kept fails the fetch, and
    // the values in force stay those of the cache on the device.
    if (!Cache::SaveCache(_cache)) {
      throw std::runtime_error("The remote config cache could not be written.");
    }
    UpdateRemoteConfigValues();
    Log("Fetch OK");
    const auto main = NBMainSettings::settings();
    if (!main || main->ApiKey.empty()) LogError("Brightwell's API Key is missing in NBMainSettings.");
    LogConfigs();
  } catch (...) {
    FetchFailed(NBDiagnostics::CurrentExceptionText(), callback);
    return;
  }
  // Outside the try block, so an exception thrown by a listener or the callback is not reported as
  // a failed fetch.
  InitializationComplete(true);
  if (callback) callback(true);
}

void NBBWRemoteConfigAbstract::FetchFailed(const std::string& error, const FetchCallback& callback) {
  Log("Fetch KO");
  engine::Log::Warning(error);
  // The module still completes, with false, so whoever waits for its initialization gets an
  // answer.
  InitializationComplete(false);
  if (callback) callback(false);
}

void NBBWRemoteConfigAbstract::DropAbTest(const std::string& name, const std::string& why,
                                          const char* where) {
  // insert reports true only for a name not seen before. GetCache runs at start and again after a
  // fetch, so the same bad test would otherwise be logged twice. A cached and an answered test of
  // the same name share one line.
  if (_reportedAbTests.insert(name).second) {
    LogError("A/B test \"" + LogExcerpt(name, 64) + "\" of the " + where + " dropped: " + why);
  }
}

// Removals affect only the copy in memory; the file loses those entries when OnFetchedData next
// saves. If several readable tests are cached, the last one visited becomes _cacheAbtest.
void NBBWRemoteConfigAbstract::GetCache() {
  _cache = Cache::GetRoot();
  _cacheAbtest.reset();
  _cacheConfigs.clear();
  for (const std::string& key : _cache.Keys()) {
    const JSONNode node = _cache[key];
    if (IsAbTest(node)) {
      // A test that cannot be read would fail every later fetch of this device.
      if (const auto why = AbTestFault(node, /*withStart=*/true)) {
        DropAbTest(key, *why, "cache");
        _cache.Remove(std::string_view(key));
        continue;
      }
      _cacheAbtest = node;
    } else if (IsConfig(node)) {
      _cacheConfigs.push_back(node);
    } else {
      // Entries of neither type go too, among them the placeholder member of a fresh cache.
      _cache.Remove(std::string_view(key));
    }
  }
}

void NBBWRemoteConfigAbstract::GetResponse(const std::string& text) {
  const JSONNode response = JSONNode::Parse(text);
  if (const auto why = AnswerFault(response)) {
    throw std::runtime_error("The response is not a list of entries (" + *why +
                             "): " + LogExcerpt(text));
  }
  // Cleared only once the answer has been accepted, so a refused one leaves the previous response
  // members intact.
  _responseAbtest.reset();
  _responseConfigs.clear();
  HandleResponse(response);
}

void NBBWRemoteConfigAbstract::HandleResponse(const JSONNode& response) {
  for (const JSONNode& entry : response.Values()) {
    Log(LogExcerpt(entry.ToString()));
    // Only configs and tests need a name; entries of other types fall through below without a
    // warning.
    const bool known = IsConfig(entry) || IsAbTest(entry);
    const std::string name = GetNodeValue(entry, KEY_NAME);
    if (known && name.empty()) {
      // The name is the cache key: without one the entry cannot be kept apart.
      LogWarning("Entry without a name ignored: " + LogExcerpt(entry.ToString()));
      continue;
    }
    if (IsConfig(entry)) {
      _responseConfigs.push_back(entry);
    } else if (IsAbTest(entry)) {
      // Its start is the join time written on joining; its length must be readable.
      if (const auto why = AbTestFault(entry, /*withStart=*/false)) {
        DropAbTest(name, *why, "answer");
        continue;
      }
      // With several usable tests in one answer, the last one is kept.
      _responseAbtest = entry;
    }
  }
}

void NBBWRemoteConfigAbstract::MergeCacheWithResponse() {
  UpdateCacheConfigs();
  UpdateCacheAbtest();
}

void NBBWRemoteConfigAbstract::UpdateCacheConfigs() {
  // All old configs go before the new ones are added, so an answer without configs leaves none in
  // the cache. Tests are left for UpdateCacheAbtest.
  for (const std::string& key : _cache.Keys()) {
    if (IsConfig(_cache[key])) _cache.Remove(std::string_view(key));
  }
  for (const JSONNode& entry : _responseConfigs) _cache.Add(GetNodeValue(entry, KEY_NAME), entry);
}

void NBBWRemoteConfigAbstract::UpdateCacheAbtest() {
  if (isNewUser) {
    ChangeAbtestCohort();
    return;
  }
  // A running test is kept as it was cached: changed parameters in the answer are not taken over,
  // and a different test is ignored. Only a cancellation under the same name removes it.
  if (_cacheAbtest && IsValidAbTest(*_cacheAbtest)) {
    const std::string name = GetNodeValue(*_cacheAbtest, KEY_NAME);
    if (_responseAbtest && GetNodeValue(*_responseAbtest, KEY_NAME) == name &&
        IsCanceled(*_responseAbtest)) {
      _cache.Remove(std::string_view(name));
    }
    return;
  }
  // Reached when the cached test is cancelled or has run its time. No new test is joined in its
  // place, since that is left to the first session.
  if (_cacheAbtest) _cache.Remove(std::string_view(GetNodeValue(*_cacheAbtest, KEY_NAME)));
}

void NBBWRemoteConfigAbstract::ChangeAbtestCohort() {
  if (!_responseAbtest) {
    Log("Response doesn't contain any A/B Test");
    return;
  }
  const std::string name = GetNodeValue(*_responseAbtest, KEY_NAME);
  Log("Attribution changed with new A/B Test : " + name);
  _cacheAbtest = _responseAbtest;
  SendCohortToAnalytics();
  JSONNode test = *_cacheAbtest;
  // Written in the invariant form, which IsStillMaturating tries first, so later sessions read the
  // join time whatever the device's locale.
  test.Add(KEY_START_TS, JSONNode(InvariantDateText(engine::Engine::Current().application().Now())));
  _cache.Add(name, test);
}

void NBBWRemoteConfigAbstract::SendCohortToAnalytics() {
  // Analytics (the facade of a later module): the cohort's design event,
  //   NBAnalytics::NewDesignEvent("RemoteConfigCohort:" + GetNodeValue(*_cacheAbtest, KEY_ID));
}

void NBBWRemoteConfigAbstract::UpdateRemoteConfigValues() {
  for (const JSONNode& node : SortCache()) MergeNode(node);
  UpdateCurrentAbTest();
}

void NBBWRemoteConfigAbstract::UpdateCurrentAbTest() {
  if (!_cacheAbtest) {
    Log("No current A/B Test running.");
    return;
  }
  NBRemoteConfigManager::Instance().CurrentABTest = NBABTest::FromNode(*_cacheAbtest);
}

// Merging runs front to back and later values overwrite earlier ones, so the order sets the
// priority. Configs are inserted at the front and tests appended: cached A, B and test T become B,
// A, T. A therefore overrides B, and T overrides both.
std::vector<JSONNode> NBBWRemoteConfigAbstract::SortCache() const {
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

void NBBWRemoteConfigAbstract::MergeNode(const JSONNode& node) {
  // An entry with a parameter object is merged from that object alone; the single name and value
  // pair counts only without it.
  if (node.HasKey(KEY_PARAMS)) {
    MergeVariables(node[KEY_PARAMS]);
  } else if (node.HasKey(KEY_PARAM_NAME)) {
    MergeVariable(node[KEY_PARAM_NAME].Value(), node[KEY_PARAM_VALUE]);
  }
}

void NBBWRemoteConfigAbstract::MergeVariables(const JSONNode& params) {
  if (!params.IsObject()) return;
  for (const std::string& name : params.Keys()) MergeVariable(name, params[name]);
}

void NBBWRemoteConfigAbstract::MergeVariable(const std::string& name, const JSONNode& node) {
  // Held by reference, so the assignments below change the store itself.
  auto& values = NBRemoteValueStore::ValuesDictionary();
  const auto it = values.find(name);
  if (it == values.end()) return;
  // The stored type follows the JSON node, not the registered default: true becomes a bool, 3
  // becomes the double 3.0, and objects or arrays become their JSON text.
  if (node.IsBoolean()) {
    it->second = node.AsBool();
  } else if (node.IsNumber()) {
    it->second = node.AsDouble();
  } else {
    it->second = NodeText(node);
  }
  Log(name + " = " + LogExcerpt(NBRemoteValueStore::ToText(it->second)));
}

bool NBBWRemoteConfigAbstract::IsStillMaturating(const JSONNode& node) {
  const std::string startTs = GetNodeValue(node, KEY_START_TS);
  // Without a start no end can be computed, so the test counts as over.
  if (startTs.empty()) return false;
  std::optional<std::time_t> start = NBDateText::ParseInvariant(startTs);
  if (!start) {
    LogWarning("Current date is not stored with InvariantCulture format!");
    start = ParseStartTs(startTs);
    // GetCache already drops tests with such a date; if one still gets here, the exception fails
    // the fetch through OnFetchedData.
    if (!start) throw std::invalid_argument("startTs is not a date: \"" + LogExcerpt(startTs, 64) + "\"");
  }
  // Whole calendar days: a test that began at 10:00 ends at 10:00, daylight saving or not.
  const std::time_t end = NBDateText::AddLocalDays(*start, MaturationDays(node));
  // The end itself is excluded: a 7-day test begun on 03/01 at 10:00:00 is still running on 03/08
  // at 09:59:59 and over one second later.
  return engine::Engine::Current().application().Now() < end;
}

bool NBBWRemoteConfigAbstract::IsValidAbTest(const JSONNode& node) {
  // A cancelled test is refused before its dates are read, so the parsing that may throw is
  // skipped for it.
  return !node.IsNull() && !IsCanceled(node) && IsStillMaturating(node);
}

void NBBWRemoteConfigAbstract::LogConfigs() {
  // Logs what the server sent, not the merged cache, so a test kept from the cache does not appear
  // here unless the answer holds it too.
  for (const JSONNode& config : _responseConfigs) Log(LogExcerpt(config.ToString()));
  if (!_responseAbtest) return;
  for (const std::string& key : _responseAbtest->Keys()) {
    Log("[" + key + ", " + LogExcerpt(NodeText((*_responseAbtest)[key])) + "]");
  }
}

}  // namespace Nimbo

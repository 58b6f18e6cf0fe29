#include "Nimbo/Core/NBCore.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>

#include "Engine/Core/Engine.h"
#include "Engine/Device/Application.h"
#include "Engine/Storage/SettingsStore.h"
#include "Engine/UI/EventSystem.h"
#include "Nimbo/RemoteConfig/NBRemoteConfig.h"

namespace Nimbo {

namespace {
constexpr double kSecondsPerDay = 86400.0;

int WholeDaysBetween(std::time_t from, std::time_t to) {
  // Fractions go toward zero, also when the clock was set back.
  return static_cast<int>(std::difftime(to, from) / kSecondsPerDay);
}
}  // namespace

std::string NBCore::FormatInvariantDate(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &local);
  return buf;
}

bool NBCore::ParseInvariantDate(const std::string& text, std::time_t& out) {
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &month, &day, &year, &hour, &minute,
                  &second, &tail) != 6) {
    return false;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 ||
      year < 1970) {
    return false;
  }
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  const std::time_t t = std::mktime(&local);
  if (t == static_cast<std::time_t>(-1)) return false;
  out = t;
  return true;
}

bool NBCore::IsConnectedToInternet() const {
  return engine::Engine::Current().application().internetReachability() !=
         engine::NetworkReachability::NotReachable;
}

void NBCore::InitializeCallbacks() {
  NBRemoteConfig::AddDefaultValue("NBLogLevel", 0);
  // The root waits for its whole tree, however long that takes.
  InitWithoutTimer();
  // The QA console (when the device is a tester's), the play-time measurement and the
  // no-internet and update pop-ups hook in here once those modules exist.
  ClearInitialization();
  _sendAnalytics = Callbacks().OnInitialized.Add([this](bool success) { SendAnalytics(success); });
}

void NBCore::OnAwake() {
  auto& store = engine::Engine::Current().settings();
  _currentSessionNumber = store.GetInt(PP_CURRENT_SESSION_NUMBER, 0) + 1;
  store.SetInt(PP_CURRENT_SESSION_NUMBER, _currentSessionNumber);
}

void NBCore::OnStart() {
  // The engine holds at most one UI event system, so "exactly one" only needs the missing
  // one added; the QA console (a later module) starts the core itself when it runs.
  engine::EventSystem::Install(engine::Engine::Current());
  Initialize();
}

std::time_t NBCore::ReadSavedDate(const char* key, std::time_t fallback) {
  const std::string text = engine::Engine::Current().settings().GetString(key);
  std::time_t when = fallback;
  if (!ParseInvariantDate(text, when)) {
    // A damaged date would otherwise fail the core in every later session.
    LogWarning(std::string("Saved date ") + key + " is not readable (\"" + text +
               "\"), counting from now.");
    return fallback;
  }
  return when;
}

void NBCore::InitializeModule() {
  auto& store = engine::Engine::Current().settings();
  const std::time_t now = engine::Engine::Current().application().Now();
  const std::string nowText = FormatInvariantDate(now);
  std::time_t first = now;
  std::time_t last = now;
  _isFirstConnection = !store.HasKey(PP_DATE_FIRST_CO);
  if (!_isFirstConnection) {
    first = ReadSavedDate(PP_DATE_FIRST_CO, now);
    last = store.HasKey(PP_DATE_LAST_CO) ? ReadSavedDate(PP_DATE_LAST_CO, now) : first;
  } else {
    store.SetString(PP_DATE_FIRST_CO, nowText);
    Log("Save Date First Connection : " + nowText);
  }
  _daysSinceFirstConnection = WholeDaysBetween(first, now);
  _daysSinceLastConnection = WholeDaysBetween(last, now);
  store.SetString(PP_DATE_LAST_CO, nowText);
  Log("Day since first connection : " + std::to_string(_daysSinceFirstConnection));
  Log("Day since last connection : " + std::to_string(_daysSinceLastConnection));
  Log("Session #: " + std::to_string(_currentSessionNumber));
  // Analytics: NBAnalytics::NewDesignEvent("HardwareInfo", HardwareInfo()) once the
  // analytics facade exists.
  InitializationComplete(true);
}

void NBCore::ClearInitialization() {
  if (_sendAnalytics != 0) Callbacks().OnInitialized.Remove(_sendAnalytics);
  _sendAnalytics = 0;
}

std::map<std::string, std::string> NBCore::HardwareInfo() const {
  const auto& app = engine::Engine::Current().application();
  return {{"Type", "Handheld"},
          {"Model", app.deviceModel()},
          {"Name", app.deviceModel()},
          {"SystemMemory", std::to_string(app.systemMemorySize())},
          {"GraphicsMemory", "0"},
          {"ProcessorCount", std::to_string(std::thread::hardware_concurrency())},
          {"ProcessorFrequency", "0"}};
}

std::map<std::string, std::string> NBCore::ModuleLoadReport() const {
  std::map<std::string, std::string> report;
  const std::function<void(const NBModule&)> visit = [&](const NBModule& m) {
    const NBModuleInfo info = m.ModuleInfo();
    report.emplace(info.Id, info.Version + ":" + (m.IsInitialized() ? "True" : "False"));
    for (const NBModule* child : m.SubModules()) visit(*child);
  };
  visit(*this);
  return report;
}

void NBCore::SendAnalytics(bool /*success*/) {
  const auto report = ModuleLoadReport();
  // Analytics: NBAnalytics::NewDesignEvent("SDKLoadComplete", report) once the analytics
  // facade exists.
  (void)report;
}

}  // namespace Nimbo

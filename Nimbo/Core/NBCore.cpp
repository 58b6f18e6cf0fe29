#include "Nimbo/Core/NBCore.h"

#include <ctime>
#include <functional>
#include <thread>

#include "Engine/Core/Engine.h"
#include "Engine/Device/Application.h"
#include "Engine/Storage/SettingsStore.h"
#include "Engine/UI/EventSystem.h"
#include "Nimbo/Core/NBRemoteValueStore.h"
#include "Nimbo/Core/Utils/NBDateText.h"
#include "Nimbo/Tools/Utils/LogExcerpt.h"

namespace Nimbo {

std::string NBCore::FormatInvariantDate(std::time_t when) { return NBDateText::FormatInvariant(when); }

bool NBCore::ParseInvariantDate(const std::string& text, std::time_t& out) {
  const auto when = NBDateText::ParseInvariant(text);
  if (when) out = *when;
  return when.has_value();
}

bool NBCore::IsConnectedToInternet() const {
  return engine::Engine::Current().application().internetReachability() !=
         engine::NetworkReachability::NotReachable;
}

void NBCore::InitializeCallbacks() {
  NBRemoteValueStore::AddDefaultValue(NBKeys::LogLevel);
  // The root waits for its whole tree, however long that takes.
  InitWithoutTimer();
  // The QA console (when the device is a tester's), the play-time measurement and the
  // no-internet and update pop-ups hook in here once those modules exist.
  ClearInitialization();
  _sendAnalytics = Subscribe(Callbacks().OnInitialized, [this](bool success) { SendAnalytics(success); });
}

void NBCore::OnAwake() {
  auto& store = engine::Engine::Current().settings();
  _currentSessionNumber = PP_CURRENT_SESSION_NUMBER.Read(store) + 1;
  PP_CURRENT_SESSION_NUMBER.Write(store, _currentSessionNumber);
}

void NBCore::OnStart() {
  // The engine holds at most one UI event system, so "exactly one" only needs the missing
  // one added; the QA console (a later module) starts the core itself when it runs.
  engine::EventSystem::Install(engine::Engine::Current());
  Initialize();
}

std::optional<std::time_t> NBCore::ReadSavedDate(const NBSavedStringKey& key) {
  const std::string text = key.Read(engine::Engine::Current().settings());
  const auto when = NBDateText::ParseInvariant(text);
  if (!when) {
    LogWarning("Saved date " + std::string(key.name) + " is not readable (\"" + LogExcerpt(text, 64) +
               "\"), counting from now.");
  }
  return when;
}

void NBCore::InitializeModule() {
  auto& store = engine::Engine::Current().settings();
  const std::time_t now = engine::Engine::Current().application().Now();
  const std::string nowText = FormatInvariantDate(now);
  std::time_t first = now;
  std::time_t last = now;
  _isFirstConnection = !PP_DATE_FIRST_CO.IsSaved(store);
  if (_isFirstConnection) {
    PP_DATE_FIRST_CO.Write(store, nowText);
    Log("Save Date First Connection : " + nowText);
  } else {
    const auto saved = ReadSavedDate(PP_DATE_FIRST_CO);
    // Kept, a damaged date would warn in every later session and hold the count at 0.
    if (!saved) PP_DATE_FIRST_CO.Write(store, nowText);
    first = saved.value_or(now);
    last = PP_DATE_LAST_CO.IsSaved(store) ? ReadSavedDate(PP_DATE_LAST_CO).value_or(now) : first;
  }
  _daysSinceFirstConnection = NBDateText::WholeLocalDaysBetween(first, now);
  _daysSinceLastConnection = NBDateText::WholeLocalDaysBetween(last, now);
  PP_DATE_LAST_CO.Write(store, nowText);
  Log("Day since first connection : " + std::to_string(_daysSinceFirstConnection));
  Log("Day since last connection : " + std::to_string(_daysSinceLastConnection));
  Log("Session #: " + std::to_string(_currentSessionNumber));
  // Analytics: NBAnalytics::NewDesignEvent("HardwareInfo", HardwareInfo()) once the
  // analytics facade exists.
  InitializationComplete(true);
}

void NBCore::ClearInitialization() { _sendAnalytics.Disconnect(); }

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

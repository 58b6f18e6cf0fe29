#pragma once
// The base of every service-layer module: a scene singleton with one settings asset and one
// callbacks object that takes part in the initialization tree (registration with the
// parent, time-out, completion reported upward) and logs with its own prefix and colour.
//
// A concrete module supplies the hooks: Settings, Parent, EventName, RemoteConfigKey,
// InitializeCallbacks, OnAwake, OnStart, InitializeModule, ClearInitialization and,
// when it is not enabled by its remote boolean, MustBeInitialized.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"
#include "Engine/Core/Time.h"
#include "Nimbo/Core/InitializationStatus.h"
#include "Nimbo/Core/NBModule.h"
#include "Nimbo/Core/NBModuleCallbacks.h"
#include "Nimbo/Core/Settings/NBMainSettings.h"
#include "Nimbo/Core/Utils/NBDebug.h"
#include "Nimbo/Core/Utils/NBDiagnostics.h"
#include "Nimbo/Core/Utils/NBSingleton.h"
#include "Nimbo/RemoteConfig/NBRemoteConfig.h"

namespace Nimbo {

template <class TModule, class TCallbacks, class TSettings>
class NBModuleAbstract : public NBSingleton<TModule>, public NBModule {
  static_assert(std::is_base_of_v<NBModuleCallbacks, TCallbacks>);
  static_assert(std::is_base_of_v<NBModuleSettings, TSettings>);

 public:
  static constexpr std::string_view EVENT_INITIALISATION_START = "InitialisationStart";
  static constexpr std::string_view EVENT_INITIALISATION_COMPLETE = "InitialisationComplete";

  // --- Hooks ------------------------------------------------------------------------
  virtual std::shared_ptr<TSettings> Settings() const = 0;
  virtual NBModule* Parent() const { return nullptr; }
  virtual std::string EventName() const = 0;
  virtual std::string RemoteConfigKey() const = 0;

  // --- Derived values ---------------------------------------------------------------
  TCallbacks& Callbacks() { return _callbacks; }

  NBModuleInfo ModuleInfo() const override {
    const auto s = Settings();
    return s ? s->ModuleInfo() : NBModuleInfo{};
  }

  bool IsInitialized() const override {
    if (!_isSelfInitialized) return false;
    for (NBModule* child : SubModules()) {
      if (!child->IsInitialized()) return false;
    }
    return true;
  }

  bool IsChildCompleted() const override {
    for (NBModule* child : SubModules()) {
      if (child->InitializationStatus() != InitializationStatus::COMPLETED) return false;
    }
    return true;
  }

  Nimbo::InitializationStatus InitializationStatus() const override {
    return _initializationStatus;
  }
  Nimbo::InitializationStatus SelfInitializationStatus() const { return _selfInitializationStatus; }

  std::vector<NBModule*> SubModules() const override { return Live(_children); }

  float TotalSubModules() const override {
    return static_cast<float>(Live(_recursiveChildrenInitializationStatus).size());
  }

  float TotalSubModulesCompleted() const override {
    float n = 0.f;
    for (NBModule* m : Live(_recursiveChildrenInitializationStatus)) {
      if (m->InitializationStatus() == InitializationStatus::COMPLETED) n += 1.f;
    }
    return n;
  }

  float TotalInitTime() const { return _totalInitTime; }
  float MaxInitTime() const { return _maxInitTime; }
  bool IsManualInitLocked() const { return _initLock; }

  // --- Life cycle -------------------------------------------------------------------
  void Awake() override {
    if (_initLock) return;
    if (!Settings()) {
      LogError(EventName() + "Settings is null !");
      return;
    }
    try {
      if (NBModule* parent = Parent()) parent->AddChild(this);
      InitializeCallbacks();
      NBRemoteConfig::AddDefaultValue(RemoteConfigKey(), 1);
      OnAwake();
      Log("Version : " + ModuleInfo().Version);
    } catch (...) {
      LogCritical("An exception was raised during Awake :" + NBDiagnostics::CurrentExceptionText());
    }
  }

  void Start() override {
    if (_initLock) return;
    try {
      MapRecursiveChildren(*this);
      OnStart();
    } catch (...) {
      LogCritical("An exception was raised during Start :" + NBDiagnostics::CurrentExceptionText());
    }
  }

  void OnDestroy() override { Clear(); }

  void Initialize() override {
    if (_initLock) return;
    try {
      if (IsInitialized()) {
        LogWarning("Module already initialized !");
        return;
      }
      Log("[" + ModuleInfo().Version + "] Initialization started...");
      if (!MustBeInitialized()) {
        const bool remote = NBRemoteConfig::GetBooleanValue(RemoteConfigKey());
        LogWarning(std::string("Module disabled ! (Remote =") + (remote ? "True" : "False") + ")");
        Clear();
        InitializationComplete(true);
        return;
      }
      _initializationStatus = InitializationStatus::IN_PROGRESS;
      _timer = engine::Time::time();
      if (_useCheckInit) {
        // A second call while in progress restarts the check instead of running two.
        StopCheckInit();
        _checkInitRoutine = this->StartCoroutine(CheckInit());
      }
      InitializeModule();
      _callbacks.Initialization.Invoke();
    } catch (...) {
      LogCritical("An exception was raised during init flow :" +
                  NBDiagnostics::CurrentExceptionText());
      InitializationComplete(false);
    }
  }

  void CheckModuleInitialization() override {
    if (!IsChildCompleted()) return;
    const bool initialized = IsInitialized();
    if (initialized && _initAlreadySucceeded) return;
    if (!initialized && _initAlreadyFailed) return;
    if (_selfInitializationStatus != InitializationStatus::COMPLETED) return;

    _totalInitTime = engine::Time::time() - _timer;
    StopCheckInit();
    const std::string seconds = FloatText(_totalInitTime);
    if (initialized) {
      Log("...initialization succeeded after " + seconds + " secs !");
      _initAlreadySucceeded = true;
    } else {
      LogError("...initialization failed after " + seconds + " secs !");
      for (NBModule* child : SubModules()) {
        LogError(child->ModuleInfo().Name + " is init : " + (child->IsInitialized() ? "True" : "False"));
      }
      LogError(std::string("Is self init : ") + (_isSelfInitialized ? "True" : "False"));
      _initAlreadyFailed = true;
    }
    _initializationStatus = InitializationStatus::COMPLETED;
    _callbacks.OnInitialized.Invoke(initialized);
    if (NBModule* parent = Parent()) parent->CheckModuleInitialization();
  }

  void AddChild(NBModule* child) override {
    if (child) _children.emplace_back(child->AsBehaviour());
  }

  void InitWithoutTimer() override { _useCheckInit = false; }
  void SetMaxInitTime(float seconds) override { _maxInitTime = seconds; }

  void SetManualInit() override {
    Log("Manual initialization is enabled !");
    if (NBModule* parent = Parent()) parent->InitWithoutTimer();
    for (NBModule* child : SubModules()) child->SetManualInit();
    _initLock = true;
  }

  void UnlockManualInit() override {
    Log("Manual initialization unlocked !");
    _initLock = false;
  }

  void Clear() {
    ClearInitialization();
    _callbacks.Clear();
    _isSelfInitialized = false;
  }

  bool MustBeInitialized() override { return NBRemoteConfig::GetBooleanValue(RemoteConfigKey()); }

  engine::Behaviour* AsBehaviour() override { return this; }

  // --- Logging ----------------------------------------------------------------------
  template <class... S>
    requires(sizeof...(S) > 0 && (std::is_convertible_v<const S&, std::string_view> && ...))
  void Log(const S&... lines) {
    const std::array<std::string, sizeof...(S)> all{std::string(std::string_view(lines))...};
    Log(std::span<const std::string>(all));
  }
  template <class... S>
    requires(sizeof...(S) > 0 && (std::is_convertible_v<const S&, std::string_view> && ...))
  void LogError(const S&... lines) {
    const std::array<std::string, sizeof...(S)> all{std::string(std::string_view(lines))...};
    LogError(std::span<const std::string>(all));
  }
  template <class... S>
    requires(sizeof...(S) > 0 && (std::is_convertible_v<const S&, std::string_view> && ...))
  void LogWarning(const S&... lines) {
    const std::array<std::string, sizeof...(S)> all{std::string(std::string_view(lines))...};
    LogWarning(std::span<const std::string>(all));
  }
  template <class... S>
    requires(sizeof...(S) > 0 && (std::is_convertible_v<const S&, std::string_view> && ...))
  void LogCritical(const S&... lines) {
    const std::array<std::string, sizeof...(S)> all{std::string(std::string_view(lines))...};
    LogCritical(std::span<const std::string>(all));
  }

  // The level argument is accepted for callers that pass one; it changes nothing.
  void Log(std::string_view message, int /*logLevel*/) { Log(message); }

  void Log(std::span<const std::string> lines) override {
    if (!MustShowLogs()) return;
    const std::string text = FormatLog(lines);
    if (text.find(EVENT_INITIALISATION_START) != std::string::npos ||
        text.find(EVENT_INITIALISATION_COMPLETE) != std::string::npos) {
      return;
    }
    const auto s = Settings();
    NBDebug::Log(text, s ? s->Color() : engine::Color(1.f, 1.f, 1.f, 1.f));
  }

  void LogError(std::span<const std::string> lines) override {
    if (MustShowLogs()) NBDebug::Log(FormatLog(lines), engine::Color(1.f, 0.f, 0.f, 1.f));
  }

  void LogWarning(std::span<const std::string> lines) override {
    if (MustShowLogs()) engine::Log::Warning(FormatLog(lines));
  }

  // Always shown, whatever the log settings say.
  void LogCritical(std::span<const std::string> lines) { engine::Log::Error(FormatLog(lines)); }

  std::string FormatLog(std::span<const std::string> lines) const {
    std::string text = "[NB " + Trim(EventName()) + "] ";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) text += '\n';
      text += lines[i];
    }
    return text;
  }

  bool MustShowLogs() const {
    // Before the core registered "NBLogLevel" the getter reports it and answers -1: logs
    // stay on until the remote level is known.
    if (NBRemoteConfig::GetIntValue("NBLogLevel") != 0) return true;
    // A missing asset cannot switch logs off: its own error line must be seen.
    const auto s = Settings();
    if (s && !s->LogEnabled()) return false;
    const auto core = NBMainSettings::settings();
    return !core || core->LogLevel != LogLevel::None;
  }

 protected:
  NBModuleAbstract() = default;
  NBModuleAbstract(const NBModuleAbstract& other) = default;

  virtual void InitializeCallbacks() {}
  virtual void OnAwake() {}
  virtual void OnStart() {}
  virtual void InitializeModule() {}
  virtual void ClearInitialization() {}

  // Called by the module when its own work ends.
  void InitializationComplete(bool success) {
    if (IsInitialized()) {
      LogWarning("End of initialization has already been triggered !");
      return;
    }
    _isSelfInitialized = success;
    _selfInitializationStatus = InitializationStatus::COMPLETED;
    CheckModuleInitialization();
  }

 private:
  static std::vector<NBModule*> Live(const std::vector<engine::Ref<engine::Behaviour>>& refs) {
    std::vector<NBModule*> out;
    out.reserve(refs.size());
    for (const auto& ref : refs) {
      if (auto* m = dynamic_cast<NBModule*>(ref.get())) out.push_back(m);
    }
    return out;
  }

  void MapRecursiveChildren(NBModule& m) {
    for (NBModule* child : m.SubModules()) {
      engine::Ref<engine::Behaviour> ref(child->AsBehaviour());
      if (std::find(_recursiveChildrenInitializationStatus.begin(),
                    _recursiveChildrenInitializationStatus.end(),
                    ref) == _recursiveChildrenInitializationStatus.end()) {
        _recursiveChildrenInitializationStatus.push_back(ref);
      }
      MapRecursiveChildren(*child);
    }
  }

  engine::Routine CheckInit() {
    float counter = 0.f;
    const float step = 0.2f;
    const float limit = _maxInitTime;
    while (true) {
      if (counter > limit || IsInitialized()) {
        _checkInitRoutine = {};  // ending now; nothing to stop any more
        InitializationComplete(IsInitialized());
        co_return;
      }
      co_await engine::Wait(step);
      counter += step;
    }
  }

  void StopCheckInit() {
    if (_checkInitRoutine.valid()) this->StopCoroutine(_checkInitRoutine);
    _checkInitRoutine = {};
  }

  static std::string Trim(std::string s) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
    return s;
  }

  static std::string FloatText(float value) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
  }

  TCallbacks _callbacks{};
  std::vector<engine::Ref<engine::Behaviour>> _children;
  bool _isSelfInitialized = false;
  float _timer = 0.f;
  float _totalInitTime = 0.f;
  engine::RoutineHandle _checkInitRoutine;
  bool _useCheckInit = true;
  float _maxInitTime = 5.f;
  bool _initLock = false;
  bool _initAlreadySucceeded = false;
  bool _initAlreadyFailed = false;
  Nimbo::InitializationStatus _initializationStatus = InitializationStatus::NOT_INITIALIZED;
  Nimbo::InitializationStatus _selfInitializationStatus = InitializationStatus::NOT_INITIALIZED;
  std::vector<engine::Ref<engine::Behaviour>> _recursiveChildrenInitializationStatus;
};

}  // namespace Nimbo

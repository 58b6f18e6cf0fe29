#pragma once
// What every service-layer module does, whatever its types: the initialization state
// machine (registration with the parent, time-out check, completion reported upward),
// remote enabling and the module's log lines. NBModuleAbstract adds the typed settings,
// callbacks and Instance on top.
//
// A concrete module supplies the hooks: Settings, Parent, EventName, RemoteConfigKey,
// InitializeCallbacks, OnAwake, OnStart, InitializeModule, ClearInitialization and,
// when it is not enabled by its remote boolean, MustBeInitialized.
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"
#include "Nimbo/Core/InitializationStatus.h"
#include "Nimbo/Core/NBModule.h"
#include "Nimbo/Core/NBModuleCallbacks.h"

namespace Nimbo {

class NBModuleSettings;

class NBModuleBase : public engine::Behaviour, public NBModule {
 public:
  static constexpr std::string_view EVENT_INITIALISATION_START = "InitialisationStart";
  static constexpr std::string_view EVENT_INITIALISATION_COMPLETE = "InitialisationComplete";

  // --- Hooks ------------------------------------------------------------------------
  virtual NBModule* Parent() const { return nullptr; }
  virtual std::string EventName() const = 0;
  virtual std::string RemoteConfigKey() const = 0;

  // --- Derived values ---------------------------------------------------------------
  NBModuleInfo ModuleInfo() const override;
  bool IsInitialized() const override;
  bool IsChildCompleted() const override;
  Nimbo::InitializationStatus InitializationStatus() const override { return _initializationStatus; }
  Nimbo::InitializationStatus SelfInitializationStatus() const { return _selfInitializationStatus; }
  std::vector<NBModule*> SubModules() const override { return Live(_children); }
  float TotalSubModules() const override;
  float TotalSubModulesCompleted() const override;
  float TotalInitTime() const { return _totalInitTime; }
  float MaxInitTime() const { return _maxInitTime; }
  bool IsManualInitLocked() const { return _initLock; }

  // --- Life cycle -------------------------------------------------------------------
  void Awake() override;
  void Start() override;
  void OnDestroy() override { Clear(); }
  void Initialize() override;
  void CheckModuleInitialization() override;
  void AddChild(NBModule* child) override;
  void InitWithoutTimer() override { _useCheckInit = false; }
  void SetMaxInitTime(float seconds) override { _maxInitTime = seconds; }
  void SetManualInit() override;
  void UnlockManualInit() override;
  void Clear();
  bool MustBeInitialized() override;
  engine::Behaviour* AsBehaviour() override { return this; }

  // --- Logging ----------------------------------------------------------------------
  // Each takes one or more lines (joined with line feeds behind the module's prefix).
  template <class... S>
    requires(sizeof...(S) > 0 && (std::is_convertible_v<const S&, std::string_view> && ...))
  void Log(const S&... lines) { Log(Lines(lines...)); }
  template <class... S>
    requires(sizeof...(S) > 0 && (std::is_convertible_v<const S&, std::string_view> && ...))
  void LogError(const S&... lines) { LogError(Lines(lines...)); }
  template <class... S>
    requires(sizeof...(S) > 0 && (std::is_convertible_v<const S&, std::string_view> && ...))
  void LogWarning(const S&... lines) { LogWarning(Lines(lines...)); }
  template <class... S>
    requires(sizeof...(S) > 0 && (std::is_convertible_v<const S&, std::string_view> && ...))
  void LogCritical(const S&... lines) { LogCritical(Lines(lines...)); }

  // The level argument is accepted for callers that pass one; it changes nothing.
  void Log(std::string_view message, int /*logLevel*/) { Log(message); }

  void Log(std::span<const std::string> lines) override { Write(LogKind::Info, lines); }
  void LogError(std::span<const std::string> lines) override { Write(LogKind::Error, lines); }
  void LogWarning(std::span<const std::string> lines) override { Write(LogKind::Warning, lines); }
  // Always shown, whatever the log settings say.
  void LogCritical(std::span<const std::string> lines) { Write(LogKind::Critical, lines); }

  std::string FormatLog(std::span<const std::string> lines) const;
  bool MustShowLogs() const;

 protected:
  NBModuleBase();
  NBModuleBase(const NBModuleBase& other) = default;

  // The module's settings asset and callbacks, as the typed layer holds them.
  virtual std::shared_ptr<NBModuleSettings> ModuleSettings() const = 0;
  virtual NBModuleCallbacks& ModuleCallbacks() = 0;

  virtual void InitializeCallbacks() {}
  virtual void OnAwake() {}
  virtual void OnStart() {}
  virtual void InitializeModule() {}
  virtual void ClearInitialization() {}

  // Called by the module when its own work ends.
  void InitializationComplete(bool success);

 private:
  enum class LogKind { Info, Warning, Error, Critical };

  template <class... S>
  static std::array<std::string, sizeof...(S)> Lines(const S&... lines) {
    return {std::string(std::string_view(lines))...};
  }

  void Write(LogKind kind, std::span<const std::string> lines);
  static std::vector<NBModule*> Live(const std::vector<engine::Ref<engine::Behaviour>>& refs);
  void MapRecursiveChildren(NBModule& m);
  engine::Routine CheckInit();
  void StopCheckInit();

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

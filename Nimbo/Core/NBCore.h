#pragma once
// The root of the service layer's module tree: counts sessions, keeps the first and last
// connection days and starts the tree on its own start step.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Nimbo/Core/NBCoreCallbacks.h"
#include "Nimbo/Core/NBKeys.h"
#include "Nimbo/Core/NBModuleAbstract.h"
#include "Nimbo/Core/Settings/NBMainSettings.h"

namespace Nimbo {

class NBCore : public NBModuleAbstract<NBCore, NBCoreCallbacks, NBMainSettings> {
 public:
  static constexpr const NBSavedIntKey& PP_CURRENT_SESSION_NUMBER = NBKeys::PP_CURRENT_SESSION_NUMBER;
  static constexpr const NBSavedStringKey& PP_DATE_FIRST_CO = NBKeys::PP_DATE_FIRST_CO;
  static constexpr const NBSavedStringKey& PP_DATE_LAST_CO = NBKeys::PP_DATE_LAST_CO;

  std::shared_ptr<NBMainSettings> Settings() const override { return NBMainSettings::settings(); }
  NBModule* Parent() const override { return _parent; }
  void SetParent(NBModule* parent) { _parent = parent; }
  std::string EventName() const override { return "SDK"; }
  std::string RemoteConfigKey() const override { return std::string(NBKeys::CoreEnabled.name); }

  bool IsFirstConnection() const { return _isFirstConnection; }
  int DaysSinceFirstCo() const { return _daysSinceFirstConnection; }
  int DaysSinceLastCo() const { return _daysSinceLastConnection; }
  int CurrentSessionNumber() const { return _currentSessionNumber; }
  bool IsConnectedToInternet() const;

  // Module id -> "version:True/False" for every module of the tree, first id wins.
  std::map<std::string, std::string> ModuleLoadReport() const;
  // The parameters of the device-information event.
  std::map<std::string, std::string> HardwareInfo() const;

  // "MM/dd/yyyy HH:mm:ss" in local time, the invariant-culture text of a date.
  static std::string FormatInvariantDate(std::time_t when);
  // False when the text is not such a date.
  static bool ParseInvariantDate(const std::string& text, std::time_t& out);

 protected:
  void InitializeCallbacks() override;
  void OnAwake() override;
  void OnStart() override;
  void InitializeModule() override;
  void ClearInitialization() override;

 private:
  void SendAnalytics(bool success);
  // The saved date, or nullopt (with a warning) when its text is not a date.
  std::optional<std::time_t> ReadSavedDate(const NBSavedStringKey& key);

  NBModule* _parent = nullptr;
  NBSubscription<bool> _sendAnalytics;
  bool _isFirstConnection = false;
  int _daysSinceFirstConnection = 0;
  int _daysSinceLastConnection = 0;
  int _currentSessionNumber = 0;
};

}  // namespace Nimbo

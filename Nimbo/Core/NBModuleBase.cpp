/*
 * Runs a module from registration to a reported result. Awake adds it to its parent, Start records
 * the subtree, and Initialize launches the module's own work and then raises the event its
 * children start on. Results travel upward: InitializationComplete stores the module's own
 * outcome, and CheckModuleInitialization reports it once the children have completed too, then
 * asks the parent to check itself. The CheckInit coroutine bounds the wait for a result, and Write
 * applies the log settings to everything but critical lines.
 */
#include "Nimbo/Core/NBModuleBase.h"

#include <algorithm>
#include <cctype>

#include "Engine/Log/Log.h"
#include "Engine/Log/LogFormat.h"
#include "Engine/Core/Time.h"
#include "Nimbo/Core/NBKeys.h"
#include "Nimbo/Core/NBRemoteValueStore.h"
#include "Nimbo/Core/Settings/NBMainSettings.h"
#include "Nimbo/Core/Utils/NBDebug.h"
#include "Nimbo/Core/Utils/NBDiagnostics.h"

namespace Nimbo {

namespace {

std::string Trim(std::string s) {
  // The unsigned char parameter matters: isspace is undefined for negative char values, which
  // UTF-8 bytes can be.
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
  s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
  return s;
}

}  // namespace

// The request helpers sign with the core settings' key from the first module on.
NBModuleBase::NBModuleBase() { NBMainSettings::ProvideApiConfiguration(); }

NBModuleInfo NBModuleBase::ModuleInfo() const {
  const auto s = ModuleSettings();
  return s ? s->ModuleInfo() : NBModuleInfo{};
}

bool NBModuleBase::IsInitialized() const {
  if (!_isSelfInitialized) return false;
  for (NBModule* child : SubModules()) {
    if (!child->IsInitialized()) return false;
  }
  return true;
}

bool NBModuleBase::IsChildCompleted() const {
  for (NBModule* child : SubModules()) {
    if (child->InitializationStatus() != InitializationStatus::COMPLETED) return false;
  }
  return true;
}

// Counts the subtree recorded by Start, so it is 0 before that; modules destroyed since then drop
// out.
float NBModuleBase::TotalSubModules() const {
  return static_cast<float>(Live(_recursiveChildrenInitializationStatus).size());
}

float NBModuleBase::TotalSubModulesCompleted() const {
  float n = 0.f;
  for (NBModule* m : Live(_recursiveChildrenInitializationStatus)) {
    if (m->InitializationStatus() == InitializationStatus::COMPLETED) n += 1.f;
  }
  return n;
}

void NBModuleBase::Awake() {
  if (_initLock) return;
  // Returning before AddChild keeps a module without settings out of its parent's list, so the
  // parent never waits for it.
  if (!ModuleSettings()) {
    LogError(EventName() + "Settings is null !");
    return;
  }
  try {
    if (NBModule* parent = Parent()) parent->AddChild(this);
    InitializeCallbacks();
    NBRemoteValueStore::AddDefaultValue(RemoteConfigKey(), NBKeys::MODULE_ENABLED);
    OnAwake();
    Log("Version : " + ModuleInfo().Version);
  } catch (...) {
    LogCritical("An exception was raised during Awake :" + NBDiagnostics::CurrentExceptionText());
  }
}

void NBModuleBase::Start() {
  if (_initLock) return;
  try {
    // Mapped before OnStart, because that hook may start the initialization at once, as NBCore's
    // does.
    MapRecursiveChildren(*this);
    OnStart();
  } catch (...) {
    LogCritical("An exception was raised during Start :" + NBDiagnostics::CurrentExceptionText());
  }
}

void NBModuleBase::Initialize() {
  if (_initLock) return;
  try {
    if (IsInitialized()) {
      LogWarning("Module already initialized !");
      return;
    }
    Log("[" + ModuleInfo().Version + "] Initialization started...");
    if (!MustBeInitialized()) {
      const bool remote = NBRemoteValueStore::GetBooleanValue(RemoteConfigKey());
      LogWarning(std::string("Module disabled ! (Remote =") + engine::LogFormat::Bool(remote) + ")");
      // Clear has to come first: it resets the module's own result, which would undo the success
      // set next. A disabled module counts as a success so that it does not fail its parent.
      Clear();
      InitializationComplete(true);
      return;
    }
    // The status, timer and check are set up before InitializeModule because that hook may finish
    // synchronously; set afterwards, IN_PROGRESS would overwrite COMPLETED.
    _initializationStatus = InitializationStatus::IN_PROGRESS;
    _timer = engine::Time::time();
    if (_useCheckInit) {
      // A second call while in progress restarts the check instead of running two.
      StopCheckInit();
      _checkInitRoutine = StartCoroutine(CheckInit());
    }
    InitializeModule();
    ModuleCallbacks().RaiseInitialization();
  } catch (...) {
    LogCritical("An exception was raised during init flow :" + NBDiagnostics::CurrentExceptionText());
    InitializationComplete(false);
  }
}

// Called by the module itself and by each child that completes. Each outcome is reported once, but
// a late success may still follow a failure: results false, false, true raise
// OnInitialized(false), then OnInitialized(true).
void NBModuleBase::CheckModuleInitialization() {
  if (!IsChildCompleted()) return;
  const bool initialized = IsInitialized();
  if (initialized && _initAlreadySucceeded) return;
  if (!initialized && _initAlreadyFailed) return;
  if (_selfInitializationStatus != InitializationStatus::COMPLETED) return;

  _totalInitTime = engine::Time::time() - _timer;
  StopCheckInit();
  const std::string seconds = engine::LogFormat::Float(_totalInitTime);
  if (initialized) {
    Log("...initialization succeeded after " + seconds + " secs !");
    _initAlreadySucceeded = true;
  } else {
    LogError("...initialization failed after " + seconds + " secs !");
    for (NBModule* child : SubModules()) {
      LogError(child->ModuleInfo().Name + " is init : " + engine::LogFormat::Bool(child->IsInitialized()));
    }
    LogError(std::string("Is self init : ") + engine::LogFormat::Bool(_isSelfInitialized));
    _initAlreadyFailed = true;
  }
  // Must precede the call to the parent, whose IsChildCompleted reads this status.
  _initializationStatus = InitializationStatus::COMPLETED;
  ModuleCallbacks().RaiseOnInitialized(initialized);
  if (NBModule* parent = Parent()) parent->CheckModuleInitialization();
}

void NBModuleBase::AddChild(NBModule* child) {
  if (child) _children.emplace_back(child->AsBehaviour());
}

void NBModuleBase::SetManualInit() {
  Log("Manual initialization is enabled !");
  // A locked child may wait indefinitely for its unlock, so the parent must not time out
  // meanwhile. Only children registered by now are locked along with this module.
  if (NBModule* parent = Parent()) parent->InitWithoutTimer();
  for (NBModule* child : SubModules()) child->SetManualInit();
  _initLock = true;
}

// Unlocks this module alone and starts nothing: Initialize calls made under the lock were dropped,
// and children need their own unlock.
void NBModuleBase::UnlockManualInit() {
  Log("Manual initialization unlocked !");
  _initLock = false;
}

void NBModuleBase::Clear() {
  ClearInitialization();
  ModuleCallbacks().Clear();
  _isSelfInitialized = false;
}

bool NBModuleBase::MustBeInitialized() { return NBRemoteValueStore::GetBooleanValue(RemoteConfigKey()); }

void NBModuleBase::InitializationComplete(bool success) {
  // IsInitialized includes the children, so this stops a repeated call only after the whole
  // subtree has succeeded.
  if (IsInitialized()) {
    LogWarning("End of initialization has already been triggered !");
    return;
  }
  _isSelfInitialized = success;
  _selfInitializationStatus = InitializationStatus::COMPLETED;
  CheckModuleInitialization();
}

// With the event name "SDK", the lines "a" and "b" become "[NB SDK] a", a line feed, then "b".
std::string NBModuleBase::FormatLog(std::span<const std::string> lines) const {
  std::string text = "[NB " + Trim(EventName()) + "] ";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

bool NBModuleBase::MustShowLogs() const {
  // Before the core registered "NBLogLevel" the getter reports it and answers -1: logs
  // stay on until the remote level is known.
  if (NBRemoteValueStore::GetIntValue(NBKeys::LogLevel.name) != 0) return true;
  // A missing asset cannot switch logs off: its own error line must be seen.
  const auto s = ModuleSettings();
  if (s && !s->LogEnabled()) return false;
  // Reached only when the remote level is 0 and the module's own asset allows logs; the core
  // settings then decide.
  const auto core = NBMainSettings::settings();
  return !core || core->LogLevel != LogLevel::None;
}

void NBModuleBase::Write(LogKind kind, std::span<const std::string> lines) {
  if (kind == LogKind::Critical) {
    engine::Log::Error(FormatLog(lines));
    return;
  }
  if (!MustShowLogs()) return;
  const std::string text = FormatLog(lines);
  switch (kind) {
    case LogKind::Info: {
      // The analytics markers of the start and end of the tree are not log lines.
      if (text.find(EVENT_INITIALISATION_START) != std::string::npos ||
          text.find(EVENT_INITIALISATION_COMPLETE) != std::string::npos) {
        return;
      }
      const auto s = ModuleSettings();
      NBDebug::Log(text, s ? s->Color() : engine::Color(1.f, 1.f, 1.f, 1.f));
      return;
    }
    case LogKind::Warning:
      engine::Log::Warning(text);
      return;
    // Only Error gets here, since Critical returned above; it is drawn in red.
    default:
      NBDebug::Log(text, engine::Color(1.f, 0.f, 0.f, 1.f));
      return;
  }
}

std::vector<NBModule*> NBModuleBase::Live(const std::vector<engine::Ref<engine::Behaviour>>& refs) {
  std::vector<NBModule*> out;
  out.reserve(refs.size());
  for (const auto& ref : refs) {
    // A dead reference gives null, which the cast passes on, so destroyed modules are skipped. The
    // cast goes sideways, from the component base to the module interface.
    if (auto* m = dynamic_cast<NBModule*>(ref.get())) out.push_back(m);
  }
  return out;
}

void NBModuleBase::MapRecursiveChildren(NBModule& m) {
  for (NBModule* child : m.SubModules()) {
    engine::Ref<engine::Behaviour> ref(child->AsBehaviour());
    // The search keeps a module from being counted twice when Start runs again.
    if (std::find(_recursiveChildrenInitializationStatus.begin(),
                  _recursiveChildrenInitializationStatus.end(),
                  ref) == _recursiveChildrenInitializationStatus.end()) {
      _recursiveChildrenInitializationStatus.push_back(ref);
    }
    MapRecursiveChildren(*child);
  }
}

engine::Routine NBModuleBase::CheckInit() {
  float counter = 0.f;
  const float step = 0.2f;
  // Read once, so a later SetMaxInitTime does not affect a running check. The limit is tested
  // between 0.2-second waits: a limit of 0.5 expires after the third, at about 0.6.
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

void NBModuleBase::StopCheckInit() {
  if (_checkInitRoutine.valid()) StopCoroutine(_checkInitRoutine);
  _checkInitRoutine = {};
}

}  // namespace Nimbo

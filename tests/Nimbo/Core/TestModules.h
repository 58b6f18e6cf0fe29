/*
 * Provides configurable modules whose public fields decide when they start, how they finish and
 * where they fail. The awake, start, init and clear hooks write to the journal before acting on
 * those fields, so the order of entries shows the order of calls. A module starts from its own
 * OnStart or when the callbacks in startOn raise Initialization, and it ends through
 * InitializationComplete. The fields have to be set before activation, because the creation step
 * already reads them.
 */
#pragma once
// Small modules for the tree tests: each records its hooks in a shared journal and finishes
// its own work at once, after a delay of game time, never, or by throwing.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Routine.h"
#include "Nimbo/Core/NBModuleAbstract.h"
#include "Nimbo/Core/Settings/NBModuleSettingsAbstract.h"

namespace nimbo_test {

class TestModuleSettings : public Nimbo::NBModuleSettingsAbstract<TestModuleSettings> {
 public:
  static constexpr std::string_view NAME = "TestModuleSettings";
  // Has to match the resource path to which the tests write the settings JSON.
  static constexpr std::string_view PATH = "Nimbo/TestModuleSettings";
};

// Inline with a function-local static: files including this header share one vector, which lasts
// until the process ends.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

template <class Self>
class RecordingModule
    : public Nimbo::NBModuleAbstract<Self, Nimbo::NBModuleCallbacks, TestModuleSettings> {
  using Base = Nimbo::NBModuleAbstract<Self, Nimbo::NBModuleCallbacks, TestModuleSettings>;

 public:
  std::string label = "Module";
  std::string eventName = "Test";
  std::string remoteKey = "NBTestModule";
  Nimbo::NBModule* parent = nullptr;
  Nimbo::NBModuleCallbacks* startOn = nullptr;  // Initialize when this raises Initialization
  bool initializeOnStart = false;
  bool missingSettings = false;
  bool throwInAwake = false;
  bool throwInInit = false;
  float succeedAfter = 0.f;  // seconds of game time; < 0: never

  std::shared_ptr<TestModuleSettings> Settings() const override {
    return missingSettings ? nullptr : TestModuleSettings::settings();
  }
  Nimbo::NBModule* Parent() const override { return parent; }
  std::string EventName() const override { return eventName; }
  std::string RemoteConfigKey() const override { return remoteKey; }

  void Complete(bool success) { this->InitializationComplete(success); }

 protected:
  void InitializeCallbacks() override {
    if (startOn) startConnection_ = Nimbo::NBSubscription<>(nullptr, startOn->Initialization,
                                                           [this] { this->Initialize(); });
  }
  void OnAwake() override {
    // Written before the throw, so the journal shows that the hook was entered even when it fails.
    Journal().push_back(label + ".awake");
    if (throwInAwake) throw std::runtime_error("awake failed");
  }
  void OnStart() override {
    Journal().push_back(label + ".start");
    if (initializeOnStart) this->Initialize();
  }
  void InitializeModule() override {
    Journal().push_back(label + ".init");
    if (throwInInit) throw std::runtime_error("init failed");
    // 0 reports inside this call, so Initialize returns with the module complete. A negative value
    // matches neither branch and leaves the end to Complete or the time-out.
    if (succeedAfter == 0.f) {
      this->InitializationComplete(true);
    } else if (succeedAfter > 0.f) {
      this->StartCoroutine(FinishLater(succeedAfter));
    }
  }
  // The tree's modules share one object, so this runs while `startOn` still exists.
  void ClearInitialization() override {
    Journal().push_back(label + ".clear");
    startConnection_.Disconnect();
  }

 private:
  engine::Routine FinishLater(float seconds) {
    // Waits in game time, so it finishes only while the driver steps frames.
    co_await engine::Wait(seconds);
    this->InitializationComplete(true);
  }

  Nimbo::NBSubscription<> startConnection_;
};

class ManagerModule : public RecordingModule<ManagerModule> {};
class ProviderModule : public RecordingModule<ProviderModule> {};
class SecondProviderModule : public RecordingModule<SecondProviderModule> {};

}  // namespace nimbo_test

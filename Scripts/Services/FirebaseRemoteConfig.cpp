/*
 * Loads the experiment flags through a chain of asynchronous steps, each started from the callback
 * of the one before: dependency check, defaults, fetch, activation, then copying the values into
 * the fields. Only the object that claimed the instance in Awake starts the chain. The callbacks
 * hold a Ref to it and stop if it has been destroyed. A failed dependency check or fetch ends the
 * chain, and the flags keep the values they had.
 */
#include "Scripts/Services/FirebaseRemoteConfig.h"

#include <array>
#include <chrono>
#include <ctime>
#include <string>
#include <utility>

#include "Engine/Log/LogFormat.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Object.h"
#include "Platform/RemoteConfigService/RemoteConfigApp.h"
#include "Platform/RemoteConfigService/RemoteConfigService.h"

namespace {

using Self = engine::Ref<FirebaseRemoteConfig>;

// The service's keys are case-sensitive; the last one keeps its "is".
constexpr std::array<FirebaseRemoteConfig::FlagKey, 11> kFlagKeys{{
    {"BoxFinalVersion", &FirebaseRemoteConfig::isBoxFinalVersion},
    {"MergeSpeedVersion", &FirebaseRemoteConfig::isMergeSpeedVersion},
    {"EasyUpgradeCubeVersion", &FirebaseRemoteConfig::isEasyUpgradeCubeVersion},
    {"HardUpgradeCubeVersion", &FirebaseRemoteConfig::isHardUpgradeCubeVersion},
    {"MoreCubeJumpField", &FirebaseRemoteConfig::isMoreCubeJumpField},
    {"LessCubeJumpField", &FirebaseRemoteConfig::isLessCubeJumpField},
    {"FastGunOpenVersion", &FirebaseRemoteConfig::isFastGunOpenVersion},
    {"SlowGunOpenVersion", &FirebaseRemoteConfig::isSlowGunOpenVersion},
    {"MoreBombRewardVersion", &FirebaseRemoteConfig::isMoreBombRewardVersion},
    {"SurpriseCubeFinalVersion", &FirebaseRemoteConfig::isSurpriseCubeFinalVersion},
    {"isMoreFinalPlatformVersion", &FirebaseRemoteConfig::isMoreFinalPlatformVersion},
}};
// The keys from "EasyUpgradeCubeVersion" to "SurpriseCubeFinalVersion" are logged before
// they are stored.
constexpr std::size_t kFirstLogged = 2;
// Inclusive, so indices 2 to 9 are logged, eight keys in all. Both bounds are positions in
// kFlagKeys and must move with the rows if one is inserted or reordered.
constexpr std::size_t kLastLogged = 9;

// Formats a time in the local time zone, month first and with a 24-hour clock. The format uses
// only numeric fields, so the text does not change with the locale, and with a four-digit year its
// 19 characters fit the buffer.
std::string InvariantDate(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &local);
  return buf;
}

}  // namespace

// The span points at a constant with static storage, so callers may keep it.
std::span<const FirebaseRemoteConfig::FlagKey> FirebaseRemoteConfig::FlagKeys() { return kFlagKeys; }

void FirebaseRemoteConfig::Awake() {
  // One holder per application start: a second one goes and the first keeps its flags.
  if (instance != nullptr && instance != this) {
    engine::Destroy(this);
    return;
  }
  Claim();
  // Keeps the holder across scene loads, so the flags fetched at the start still answer Flag in
  // later levels.
  engine::DontDestroyOnLoad(&gameObject());
}

void FirebaseRemoteConfig::Start() {
  // An object that lost out in Awake must not begin a second fetch.
  if (instance != this) return;
  InitializeFirebaseAndStartGame();
}

void FirebaseRemoteConfig::OnDestroy() { Release(); }

void FirebaseRemoteConfig::InitializeFirebaseAndStartGame() {
  platform::RemoteConfigApp::CheckAndFixDependenciesAsync([self = Self(this)](platform::DependencyStatus status) {
    if (self == nullptr) return;
    if (status != platform::DependencyStatus::Available) {
      engine::Log::Error("Could not resolve all remote config dependencies: " +
                         std::string(platform::ToString(status)) +
                         ". The remote config client is not safe to use.");
      return;
    }
    // Must be set before the next steps, because FetchRemoteConfig refuses to work while app is
    // null.
    self->app = platform::RemoteConfigApp::DefaultInstance();
    self->SetRemoteConfigDefaults([self] {
      if (self == nullptr) return;
      self->FetchRemoteConfig([self] {
        if (self != nullptr) self->InitializeCommonDataAndStartGame();
      });
    });
  });
}

void FirebaseRemoteConfig::SetRemoteConfigDefaults(std::function<void()> next) {
  // No defaults: a key the service does not deliver reads false.
  platform::RemoteConfigService::DefaultInstance().SetDefaultsAsync({}, std::move(next));
}

// Asks for the values and returns at once; the action travels on through activation and runs only
// if the fetch succeeded.
void FirebaseRemoteConfig::FetchRemoteConfig(std::function<void()> onFetchAndActivateSuccessful) {
  if (app == nullptr) {
    engine::Log::Error("The remote config client is not initialized yet.");
    return;
  }
  engine::Log::Info("Fetching data...");
  // The zero is the accepted age of cached values, so each start asks for fresh ones.
  platform::RemoteConfigService::DefaultInstance().FetchAsync(
      std::chrono::seconds::zero(), [self = Self(this), action = std::move(onFetchAndActivateSuccessful)] {
        if (self != nullptr) self->ActivateRetrievedRemoteConfigValues(action);
      });
}

void FirebaseRemoteConfig::ActivateRetrievedRemoteConfigValues(
    std::function<void()> onFetchAndActivateSuccessful) {
  auto& service = platform::RemoteConfigService::DefaultInstance();
  // The fetch callback carries no result of its own, so success is read from the service here. On
  // anything else the action is dropped and nothing is activated.
  if (service.Info().lastFetchStatus != platform::LastFetchStatus::Success) return;
  service.ActivateAsync([self = Self(this), action = std::move(onFetchAndActivateSuccessful)](bool) {
    if (self == nullptr) return;
    const std::time_t fetchTime = platform::RemoteConfigService::DefaultInstance().Info().fetchTime;
    engine::Log::Info("Remote data loaded and ready (last fetch time " + InvariantDate(fetchTime) + ").");
    if (action) action();
  });
}

// Reads every value into a local array, logs the chosen range and only then writes the fields, so
// the log lines come before any flag changes.
void FirebaseRemoteConfig::InitializeCommonDataAndStartGame() {
  const auto& service = platform::RemoteConfigService::DefaultInstance();
  std::array<bool, kFlagKeys.size()> values{};
  for (std::size_t i = 0; i < kFlagKeys.size(); ++i) {
    values[i] = service.GetValue(kFlagKeys[i].key).BooleanValue();
  }
  for (std::size_t i = kFirstLogged; i <= kLastLogged; ++i) {
    engine::Log::Info(std::string(kFlagKeys[i].key) + " " + engine::LogFormat::Bool(values[i]));
  }
  // Index i ties a value to its row: values[0], read under "BoxFinalVersion", goes into
  // isBoxFinalVersion. A new flag needs its row and a larger array size, but no change to this
  // loop.
  for (std::size_t i = 0; i < kFlagKeys.size(); ++i) this->*kFlagKeys[i].field = values[i];
  // Index 10 lies outside the logged range, so this flag is logged by itself, from the field after
  // it has been stored.
  engine::Log::Info(std::string("isMoreFinalPlatformVersion") + engine::LogFormat::Bool(isMoreFinalPlatformVersion));
}

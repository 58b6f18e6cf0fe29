#pragma once
// The game's experiment flags, fetched once per start from the hosted remote-configuration
// service. Every flag reads false until fetched values have been activated.
#include <functional>
#include <span>

#include "Engine/Core/Behaviour.h"
#include "Scripts/Utils/SceneSingleton.h"

namespace platform {
class RemoteConfigApp;
}

class FirebaseRemoteConfig : public engine::Behaviour, public SceneSingleton<FirebaseRemoteConfig> {
 public:
  // Null until the client's dependency check has passed.
  platform::RemoteConfigApp* app = nullptr;

  bool isBoxFinalVersion = false;
  bool isMergeSpeedVersion = false;
  bool isEasyUpgradeCubeVersion = false;
  bool isHardUpgradeCubeVersion = false;
  bool isMoreCubeJumpField = false;
  bool isLessCubeJumpField = false;
  bool isFastGunOpenVersion = false;
  bool isSlowGunOpenVersion = false;
  bool isMoreBombRewardVersion = false;
  bool isSurpriseCubeFinalVersion = false;
  bool isMoreFinalPlatformVersion = false;

  // Each flag with the service's key it is read from, in declaration order.
  struct FlagKey {
    const char* key;
    bool FirebaseRemoteConfig::*field;
  };
  static std::span<const FlagKey> FlagKeys();

  // The flag of the running object, false when there is none: a level started without the
  // boot scene plays the default rules instead of reading through a null instance.
  static bool Flag(bool FirebaseRemoteConfig::*field) {
    return instance != nullptr && instance->*field;
  }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void InitializeFirebaseAndStartGame();
  void SetRemoteConfigDefaults(std::function<void()> next);
  void FetchRemoteConfig(std::function<void()> onFetchAndActivateSuccessful);
  void ActivateRetrievedRemoteConfigValues(std::function<void()> onFetchAndActivateSuccessful);
  void InitializeCommonDataAndStartGame();
};

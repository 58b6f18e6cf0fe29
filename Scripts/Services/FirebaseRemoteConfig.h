#pragma once
// The game's experiment flags, fetched once per start from the hosted remote-configuration
// service. Every flag reads false until fetched values have been activated.
#include "Engine/Core/Behaviour.h"

class FirebaseRemoteConfig : public engine::Behaviour {
 public:
  inline static FirebaseRemoteConfig* instance = nullptr;
  static FirebaseRemoteConfig* Instance() { return instance; }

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
};

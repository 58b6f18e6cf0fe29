#pragma once
// The level scene's sound players, each played from the start by the gameplay that owns the
// moment (level end, box and gate hits, cube throws, bombs, merges).
#include <memory>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"
#include "Scripts/Utils/SceneSingleton.h"

class SoundManager : public engine::Behaviour, public SceneSingleton<SoundManager> {
 public:
  engine::Ref<engine::AudioSource> successAudio;
  engine::Ref<engine::AudioSource> failAudio;
  engine::Ref<engine::AudioSource> cubeHitAudio;
  engine::Ref<engine::AudioSource> woodHitAudio;
  engine::Ref<engine::AudioSource> cubeUpgradeAudio;
  engine::Ref<engine::AudioSource> gateHitAudio;
  engine::Ref<engine::AudioSource> cubeThrowAudio;
  engine::Ref<engine::AudioSource> BombAudio;
  engine::Ref<engine::AudioSource> timerAudio;
  std::vector<std::shared_ptr<engine::AudioClip>> mergeClips;

  SoundManager() = default;
  SoundManager(const SoundManager&) = default;
  ~SoundManager() override = default;

  void OnEnable() override;
  void OnDestroy() override;
};

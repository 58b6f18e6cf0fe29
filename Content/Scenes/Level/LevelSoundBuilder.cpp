/*
 * Creates the SoundManager with one child audio source for each single effect, and a list of merge
 * clips that have no source of their own. Each clip is made from the length and frequency given
 * here, and the finished manager is left in the parts.
 */
#include "Content/Scenes/Level/LevelSoundBuilder.h"

#include <string>

#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/GameObject.h"
#include "Scripts/Flow/SoundManager.h"

namespace {

// The source sits on its own child object, so it goes away together with the manager.
engine::AudioSource* CreateSound(const char* name, engine::Transform& parent, float length,
                                 float frequency) {
  engine::GameObject* go = engine::GameObject::Create(name, &parent);
  return go->AddComponent<engine::AudioSource>(engine::AudioClip::Create(name, length, frequency));
}

}  // namespace

void LevelSoundBuilder::Build(LevelSceneParts& parts) {
  engine::GameObject* go = engine::GameObject::Create("SoundManager");
  SoundManager* sound = go->AddComponent<SoundManager>();
  engine::Transform& root = go->transform();
  sound->successAudio = CreateSound("SuccessAudio", root, 1.5f, 660.f);
  sound->failAudio = CreateSound("FailAudio", root, 1.5f, 220.f);
  sound->cubeHitAudio = CreateSound("CubeHitAudio", root, 0.1f, 880.f);
  sound->woodHitAudio = CreateSound("WoodHitAudio", root, 0.1f, 330.f);
  sound->cubeUpgradeAudio = CreateSound("CubeUpgradeAudio", root, 0.3f, 990.f);
  sound->gateHitAudio = CreateSound("GateHitAudio", root, 0.1f, 550.f);
  sound->cubeThrowAudio = CreateSound("CubeThrowAudio", root, 0.2f, 440.f);
  sound->BombAudio = CreateSound("BombAudio", root, 0.8f, 110.f);
  sound->timerAudio = CreateSound("TimerAudio", root, 1.f, 770.f);
  // The clips climb in steps of 60: index 0 is Merge1 at 500 and index 7 is Merge8 at 920. The
  // order in the list is therefore the order of rising pitch.
  for (int i = 0; i < 8; ++i) {
    sound->mergeClips.push_back(
        engine::AudioClip::Create("Merge" + std::to_string(i + 1), 0.25f, 500.f + 60.f * static_cast<float>(i)));
  }
  parts.soundManager = sound;
}

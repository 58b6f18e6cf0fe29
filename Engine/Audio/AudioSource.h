#pragma once
// Plays audio clips. Playback advances in unscaled time (a paused game still hears its
// sounds end) at the speed of |pitch|: a clip of length L at pitch p plays L / |p| seconds;
// pitch 0 holds it. Changing the pitch mid-play changes the speed from then on.
// Every Play, PlayOneShot and Stop is recorded in AudioSystem for the front-end.
#include <memory>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Core/Behaviour.h"

namespace engine {

class AudioSource : public Behaviour {
 public:
  bool TakesFrameHooks() const override { return false; }
  std::shared_ptr<AudioClip> clip;
  float volume = 1.f;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;  // plays `clip` whenever the object becomes active
  float spatialBlend = 0.f;  // 0: 2D, 1: fully 3D

  AudioSource() = default;
  explicit AudioSource(std::shared_ptr<AudioClip> c) : clip(std::move(c)) {}
  // A copy keeps the settings; it is silent until it plays itself.
  AudioSource(const AudioSource& other);

  float pitch() const { return pitch_; }
  void SetPitch(float pitch);

  // `clip` from its start (restarting it when already playing). Nothing without a clip
  // or while the behaviour is not active and enabled.
  void Play();
  // `oneShot` once over whatever plays, at volume × volumeScale and the source's pitch.
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.f);
  // Ends the clip and every one-shot.
  void Stop();

  // The clip or a one-shot still sounds.
  bool isPlaying() const;
  // Seconds into the clip (wrapped for a looping clip).
  float time() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Voice {
    float length = 0.f;
    float position = 0.f;  // seconds of clip played at the anchor time
  };

  static float Now();
  float Played(const Voice& v) const;  // position now
  void Advance();                      // moves every voice's position to now
  void Send(int kind, const AudioClip& c, float volumeScale) const;

  float pitch_ = 1.f;
  bool playing_ = false;
  Voice main_;
  std::vector<Voice> oneShots_;
  float anchor_ = 0.f;  // unscaled time the positions refer to
};

}  // namespace engine

/*
 * Keeps playback as pure bookkeeping: a sound is a length and a position measured at one shared
 * anchor time, and its position now is worked out from the unscaled clock and the pitch when
 * asked. Starting a sound or changing the pitch first brings all positions up to the present,
 * since one anchor and one pitch serve the main clip and the one-shots alike. What should be heard
 * then goes to AudioSystem as plain values.
 */
#include "Engine/Audio/AudioSource.h"

#include <cmath>

#include "Engine/Audio/AudioSystem.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"

namespace engine {

AudioSource::AudioSource(const AudioSource& other)
    : Behaviour(other),
      clip(other.clip),
      volume(other.volume),
      loop(other.loop),
      mute(other.mute),
      playOnAwake(other.playOnAwake),
      spatialBlend(other.spatialBlend),
      pitch_(other.pitch_) {}

float AudioSource::Now() { return Time::unscaledTime(); }

float AudioSource::Played(const Voice& v) const {
  return v.position + (Now() - anchor_) * std::fabs(pitch_);
}

// Must run before the pitch changes or a voice is added, or time already elapsed would be counted
// at the new pitch. For example, 2 s at pitch 1 and then 1 s at pitch 2 give a position of 2 + 1 ×
// 2 = 4.
void AudioSource::Advance() {
  main_.position = Played(main_);
  for (Voice& v : oneShots_) v.position = Played(v);
  std::erase_if(oneShots_, [](const Voice& v) { return v.position >= v.length; });
  anchor_ = Now();
}

void AudioSource::SetPitch(float pitch) {
  Advance();
  pitch_ = pitch;
}

void AudioSource::Send(int kind, const AudioClip& c, float volumeScale) const {
  AudioPlayRequest r;
  r.kind = static_cast<AudioPlayRequest::Kind>(kind);
  r.clip = c.name;
  r.length = c.length;
  r.frequency = c.frequency;
  r.pitch = pitch_;
  r.volume = mute ? 0.f : volume * volumeScale;
  r.loop = kind == static_cast<int>(AudioPlayRequest::Kind::Play) && loop;
  r.position = transform().position();
  r.source = id();
  r.frame = Time::frameCount();
  AudioSystem::Record(std::move(r));
}

void AudioSource::Play() {
  if (!clip || !isActiveAndEnabled()) return;
  Advance();
  playing_ = true;
  main_ = {clip->length, 0.f};
  Send(static_cast<int>(AudioPlayRequest::Kind::Play), *clip, 1.f);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
  if (!oneShot || !isActiveAndEnabled()) return;
  Advance();
  oneShots_.push_back({oneShot->length, 0.f});
  Send(static_cast<int>(AudioPlayRequest::Kind::OneShot), *oneShot, volumeScale);
}

void AudioSource::Stop() {
  // Read before the state is cleared, so a Stop is recorded only if something still sounded.
  const bool wasPlaying = isPlaying();
  playing_ = false;
  oneShots_.clear();
  if (wasPlaying) {
    const AudioClip none{clip ? clip->name : std::string(), 0.f};
    Send(static_cast<int>(AudioPlayRequest::Kind::Stop), none, 1.f);
  }
}

bool AudioSource::isPlaying() const {
  if (playing_ && (loop || Played(main_) < main_.length)) return true;
  for (const Voice& v : oneShots_) {
    if (Played(v) < v.length) return true;
  }
  return false;
}

float AudioSource::time() const {
  if (!playing_) return 0.f;
  const float t = Played(main_);
  // The length check keeps fmod from dividing by zero, which would give NaN.
  if (loop && main_.length > 0.f) return std::fmod(t, main_.length);
  return t < main_.length ? t : main_.length;
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine

/*
 * Turns audio play requests into short sine tones and mixes them for SDL. Handle adds and removes
 * voices on the caller's thread while SDL's audio thread reaches Mix through Callback, so both
 * take mutex_ before touching voices_. A voice carries its own phase and remaining samples from
 * one buffer to the next, and Mix drops it when it has run out.
 */
#include "App/cuberun/ToneAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Engine/Log/Log.h"

namespace cuberun {

ToneAudio::~ToneAudio() {
  // Closing the device ends the callbacks, which must happen before voices_ and mutex_ are
  // destroyed.
  if (device_) SDL_CloseAudioDevice(device_);
}

bool ToneAudio::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::Log::Warning(std::string("cuberun: no audio (") + SDL_GetError() + ")");
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &ToneAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The final 0 allows no change of format, so SDL converts if the hardware differs. Mix can
  // therefore count on mono floats at kSampleRate.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    engine::Log::Warning(std::string("cuberun: no audio device (") + SDL_GetError() + ")");
    return false;
  }
  // SDL opens a device paused; no callback runs until this call.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void ToneAudio::Handle(std::span<const engine::AudioPlayRequest> requests) {
  std::lock_guard lock(mutex_);
  for (const auto& r : requests) {
    if (r.kind == engine::AudioPlayRequest::Kind::Stop) {
      std::erase_if(voices_, [&](const Voice& v) { return v.source == r.source; });
      continue;
    }
    const float pitch = std::abs(r.pitch);
    if (pitch <= 0.f || r.volume <= 0.f) continue;  // pitch 0 holds the clip: silence
    // A 1 s clip at pitch 2 lasts 0.5 s, a 3 s clip at pitch 1 is cut to 0.6 s, and a clip without
    // a length gets 0.12 s at any pitch.
    const float seconds =
        std::min(r.length > 0.f ? r.length / pitch : kDefaultToneSeconds, kMaxToneSeconds);
    Voice v;
    v.source = r.source;
    const double hz = std::clamp(static_cast<double>(r.frequency) * pitch, 20.0, 12000.0);
    v.step = 2.0 * std::numbers::pi * hz / kSampleRate;
    // At least one sample, so a very short clip still makes a valid voice.
    v.total = v.remaining = std::max(1, static_cast<int>(seconds * kSampleRate));
    // At a quarter of full scale, four tones at full volume add up to 1 before the clamp in Mix
    // has to cut.
    v.volume = std::clamp(r.volume, 0.f, 1.f) * 0.25f;
    if (voices_.size() >= kMaxVoices) voices_.erase(voices_.begin());  // the oldest goes
    voices_.push_back(v);
  }
}

std::size_t ToneAudio::activeVoices() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

void ToneAudio::Mix(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.f);
  std::lock_guard lock(mutex_);
  constexpr int kFade = kSampleRate / 200;  // 5 ms in and out, so tones do not click
  for (Voice& v : voices_) {
    const std::size_t n = std::min(out.size(), static_cast<std::size_t>(v.remaining));
    for (std::size_t i = 0; i < n; ++i) {
      const int done = v.total - v.remaining;
      // The smallest of the three wins: full level, the rise from the start, the fall to the end.
      // With kFade at 240 samples, the gain is 0.5 after 120.
      const float envelope = std::min({1.f, static_cast<float>(done) / kFade,
                                       static_cast<float>(v.remaining) / kFade});
      out[i] += v.volume * envelope * static_cast<float>(std::sin(v.phase));
      // Wrapping at a full turn keeps the phase small and the wave continuous across buffers.
      v.phase = std::fmod(v.phase + v.step, 2.0 * std::numbers::pi);
      --v.remaining;
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return v.remaining <= 0; });
  for (float& s : out) s = std::clamp(s, -1.f, 1.f);
}

void ToneAudio::Callback(void* self, std::uint8_t* stream, int bytes) {
  auto* audio = static_cast<ToneAudio*>(self);
  audio->Mix(std::span(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float)));
}

}  // namespace cuberun

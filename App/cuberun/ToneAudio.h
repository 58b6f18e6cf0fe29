#pragma once
// Sound for the window: each play request of an audio source becomes a short generated
// tone (the clip's stand-in frequency times the source's pitch) mixed by SDL's audio
// callback, until real sound files exist. A machine without an audio device stays silent.
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "Engine/Audio/AudioSystem.h"

namespace cuberun {

class ToneAudio {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr float kMaxToneSeconds = 0.6f;  // a long or looping clip still only beeps
  static constexpr float kDefaultToneSeconds = 0.12f;
  static constexpr std::size_t kMaxVoices = 32;

  ToneAudio() = default;
  ~ToneAudio();
  ToneAudio(const ToneAudio&) = delete;
  ToneAudio& operator=(const ToneAudio&) = delete;

  // Opens the default output device; false (and logged) when there is none.
  bool Open();
  bool isOpen() const { return device_ != 0; }

  // Starts a tone per Play/OneShot and ends the tones of a source on Stop.
  void Handle(std::span<const engine::AudioPlayRequest> requests);
  std::size_t activeVoices() const;

  // Mixes the voices into `out` (mono float); public for tests without a device.
  void Mix(std::span<float> out);

 private:
  struct Voice {
    engine::ObjectId source;
    double phase = 0;  // radians
    double step = 0;   // radians per sample
    int remaining = 0; // samples
    int total = 0;
    float volume = 1.f;
  };

  static void Callback(void* self, std::uint8_t* stream, int bytes);

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::uint32_t device_ = 0;
};

}  // namespace cuberun

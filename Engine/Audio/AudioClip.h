#pragma once
// A sound by name and length. The window front-end plays it (a sample file of that name,
// or a tone of `frequency` when it has none); headless runs only record it.
#include <memory>
#include <string>

namespace engine {

class AudioClip {
 public:
  std::string name;
  float length = 0.f;        // seconds at pitch 1
  float frequency = 440.f;   // Hz of the stand-in tone

  AudioClip() = default;
  AudioClip(std::string name_, float length_, float frequency_ = 440.f)
      : name(std::move(name_)), length(length_), frequency(frequency_) {}

  static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds,
                                           float frequency = 440.f) {
    return std::make_shared<AudioClip>(std::move(name), lengthSeconds, frequency);
  }
};

}  // namespace engine

#pragma once
// The process-wide record of what the game asked to hear: every Play, PlayOneShot and Stop
// of an audio source, for the window front-end to play and for headless runs and tests to
// read. Thread-safe; keeps at most recordLimit() requests (oldest dropped) so that a long
// headless run without a reader stays bounded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

namespace engine {

struct AudioPlayRequest {
  enum class Kind : std::uint8_t { Play, OneShot, Stop };

  Kind kind = Kind::Play;
  std::string clip;
  float length = 0.f;  // clip seconds at pitch 1
  float frequency = 440.f;
  float pitch = 1.f;
  float volume = 1.f;  // source volume × one-shot scale × master volume
  bool loop = false;
  Vector3 position;  // where the source was
  ObjectId source;
  std::int64_t frame = 0;
};

class AudioSystem {
 public:
  static void Record(AudioPlayRequest request);
  // Every request since the last call, oldest first.
  static std::vector<AudioPlayRequest> TakePlayRequests();
  static std::size_t pendingCount();

  static std::size_t recordLimit();
  static void SetRecordLimit(std::size_t limit);
  // Requests dropped because nobody took them in time.
  static std::size_t droppedCount();

  // The listener's volume (0..1), applied to every request.
  static float masterVolume();
  static void SetMasterVolume(float volume);
};

}  // namespace engine

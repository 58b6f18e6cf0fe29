#pragma once
// Marks where the player hears from (usually on the camera); the front-end places its
// listener here.
#include "Engine/Core/Behaviour.h"

namespace engine {

class AudioListener : public Behaviour {
 public:
  bool TakesFrameHooks() const override { return false; }
  AudioListener() = default;
  AudioListener(const AudioListener&) = default;
};

}  // namespace engine

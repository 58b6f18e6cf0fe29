#pragma once
// SDL key symbols to the engine's key codes (Escape is the back key).
#include <cstdint>

#include "Engine/Core/Input.h"

namespace cuberun {

class SdlKeyMap {
 public:
  // KeyCode::None for keys the engine does not know.
  static engine::KeyCode ToKeyCode(std::int32_t sdlKeycode);
};

}  // namespace cuberun

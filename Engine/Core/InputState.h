#pragma once
// The engine's input state: events queued between frames and the snapshot Input reads.
#include <array>
#include <string>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Core/Input.h"

namespace engine {

struct Engine::InputState {
  struct Event {
    enum class Type { Pointer, Key, Text };
    Type type = Type::Pointer;
    PointerPhase phase = PointerPhase::Move;
    Vector2 viewport;
    KeyCode key = KeyCode::None;
    bool down = false;
    std::string text;
  };
  static constexpr std::size_t kKeys = static_cast<std::size_t>(KeyCode::Count);

  std::vector<Event> queue;
  std::vector<Event> taking;  // the queue being applied (kept for its capacity)
  bool pointerDown = false, pointerHeld = false, pointerUp = false;
  Vector2 viewport{0.5f, 0.5f};
  std::array<bool, kKeys> keyDown{}, keyHeld{}, keyUp{};
  std::string text;

  InputState() {
    queue.reserve(64);
    taking.reserve(64);
  }

  // Clears the per-frame flags and applies the queued events in order.
  void BeginFrame();
};

}  // namespace engine

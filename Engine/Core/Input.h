#pragma once
// One pointer and the keyboard as the game reads them: state taken once per frame (before
// Update) from events that the front-end, a script or a test queued.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Engine/Core/Math.h"
#include "Engine/Core/Screen.h"

namespace engine {

enum class KeyCode : std::uint16_t {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Escape,  // the Android back key
  Space, Return, Backspace, Tab, LeftShift, RightShift, LeftControl, RightControl,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

// "A".."Z", "0".."9", "BACK" (Escape), "SPACE", "RETURN", "BACKSPACE", "TAB", "LSHIFT",
// "RSHIFT", "LCTRL", "RCTRL", "UP", "DOWN", "LEFT", "RIGHT", "F1".."F12"; "" for None.
std::string_view KeyCodeName(KeyCode key);
// The inverse of KeyCodeName, case-insensitive; also accepts "ESCAPE". nullopt if unknown.
std::optional<KeyCode> ParseKeyCode(std::string_view name);

enum class PointerPhase { Down, Move, Up };

class Input {
 public:
  // Button 0 is the one pointer (finger or left mouse button).
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  // Screen pixels, origin bottom left.
  static Vector3 mousePosition();
  // 0..1 on both axes, origin bottom left.
  static Vector2 mouseViewportPosition();

  static bool GetKeyDown(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKeyDown();
  static bool anyKey();
  // Text typed this frame.
  static const std::string& inputString();

  // Feeding, applied at the next frame's input snapshot, in order.
  static void QueuePointer(PointerPhase phase, Vector2 viewport);
  static void QueueKey(KeyCode key, bool down);
  static void QueueText(std::string text);
};

}  // namespace engine

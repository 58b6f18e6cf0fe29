/*
 * Turns queued input events into a snapshot that stays the same for a whole frame. The Queue
 * functions only append to the current engine's queue; InputState::BeginFrame then replays the
 * queue in order into down, held and up flags, the pointer position and the typed text, and the
 * getters read those. Down and up flags and text last one frame, while held flags and the position
 * carry over. Without an engine the getters return neutral values and queued events are dropped.
 */
#include "Engine/Core/Input.h"

#include <algorithm>
#include <cctype>

#include "Engine/Core/Engine.h"
#include "Engine/Core/EngineInternals.h"
#include "Engine/Core/InputState.h"
#include "Engine/Log/Log.h"

namespace engine {
namespace {
Engine::InputState* State() {
  Engine* e = Engine::CurrentOrNull();
  return e ? &EngineInternals::Input(*e) : nullptr;
}

// An out-of-range code falls back to slot 0, the slot of None, so the key arrays are never indexed
// past their end.
std::size_t KeyIndex(KeyCode k) {
  auto i = static_cast<std::size_t>(k);
  return i < Engine::InputState::kKeys ? i : 0;
}

// Indexed by the distance from KeyCode::Escape, so the order must match the enum from Escape to
// F12; a key added there needs its name at the same place here.
const char* const kSpecialNames[] = {
    "BACK", "SPACE", "RETURN", "BACKSPACE", "TAB", "LSHIFT", "RSHIFT", "LCTRL", "RCTRL",
    "UP", "DOWN", "LEFT", "RIGHT", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
    "F11", "F12"};
}  // namespace

std::string_view KeyCodeName(KeyCode key) {
  // Static, because the returned views point into these strings after the call is over. KeyCode::C
  // has the value 3 and A the value 1, so offset 2 gives "C".
  static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static const std::string digits = "0123456789";
  auto i = static_cast<int>(key);
  if (key >= KeyCode::A && key <= KeyCode::Z) {
    return std::string_view(letters).substr(static_cast<std::size_t>(i - static_cast<int>(KeyCode::A)), 1);
  }
  if (key >= KeyCode::Alpha0 && key <= KeyCode::Alpha9) {
    return std::string_view(digits).substr(
        static_cast<std::size_t>(i - static_cast<int>(KeyCode::Alpha0)), 1);
  }
  if (key >= KeyCode::Escape && key < KeyCode::Count) {
    return kSpecialNames[i - static_cast<int>(KeyCode::Escape)];
  }
  return "";
}

std::optional<KeyCode> ParseKeyCode(std::string_view name) {
  std::string upper(name);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // Escape's own name is "BACK", which the search below finds; this second spelling needs its own
  // test.
  if (upper == "ESCAPE") return KeyCode::Escape;
  for (int i = 1; i < static_cast<int>(KeyCode::Count); ++i) {
    auto k = static_cast<KeyCode>(i);
    if (KeyCodeName(k) == upper) return k;
  }
  return std::nullopt;
}

void Engine::InputState::BeginFrame() {
  pointerDown = pointerUp = false;
  keyDown.fill(false);
  keyUp.fill(false);
  text.clear();
  // The swap leaves the queue with the other, emptied buffer, so both keep their capacity from
  // frame to frame.
  taking.swap(queue);
  for (const Event& e : taking) {
    switch (e.type) {
      case Event::Type::Pointer:
        viewport = e.viewport;
        if (e.phase == PointerPhase::Down) {
          pointerDown = true;
          pointerHeld = true;
        } else if (e.phase == PointerPhase::Up) {
          // A release with no press before it is not reported. After a down and an up in one
          // snapshot, both one-frame flags are set and held is false.
          if (pointerHeld || pointerDown) pointerUp = true;
          pointerHeld = false;
        }
        break;
      case Event::Type::Key: {
        std::size_t k = KeyIndex(e.key);
        if (e.down) {
          // Repeated down events for a key already held do not count as new presses.
          if (!keyHeld[k]) keyDown[k] = true;
          keyHeld[k] = true;
        } else {
          if (keyHeld[k]) keyUp[k] = true;
          keyHeld[k] = false;
        }
        break;
      }
      case Event::Type::Text: text += e.text; break;
    }
  }
  taking.clear();
}

bool Input::GetMouseButtonDown(int button) {
  auto* s = State();
  return button == 0 && s && s->pointerDown;
}
bool Input::GetMouseButton(int button) {
  auto* s = State();
  // Including pointerDown makes a press that was also released within the same snapshot read as
  // held for that one frame; GetKey does the same for keys.
  return button == 0 && s && (s->pointerHeld || s->pointerDown);
}
bool Input::GetMouseButtonUp(int button) {
  auto* s = State();
  return button == 0 && s && s->pointerUp;
}
Vector2 Input::mouseViewportPosition() {
  auto* s = State();
  return s ? s->viewport : Vector2{0.5f, 0.5f};
}
Vector3 Input::mousePosition() {
  Vector2 v = mouseViewportPosition();
  // Scales the 0..1 position by the screen size: (0.5, 0.25) on a 1080 by 1920 screen gives (540,
  // 480, 0).
  return {v.x * static_cast<float>(Screen::width()), v.y * static_cast<float>(Screen::height()), 0.f};
}
bool Input::GetKeyDown(KeyCode key) {
  auto* s = State();
  return s && key != KeyCode::None && s->keyDown[KeyIndex(key)];
}
bool Input::GetKey(KeyCode key) {
  auto* s = State();
  return s && key != KeyCode::None && (s->keyHeld[KeyIndex(key)] || s->keyDown[KeyIndex(key)]);
}
bool Input::GetKeyUp(KeyCode key) {
  auto* s = State();
  return s && key != KeyCode::None && s->keyUp[KeyIndex(key)];
}
bool Input::anyKeyDown() {
  auto* s = State();
  if (!s) return false;
  return s->pointerDown || std::any_of(s->keyDown.begin(), s->keyDown.end(), [](bool b) { return b; });
}
bool Input::anyKey() {
  auto* s = State();
  if (!s) return false;
  return s->pointerHeld || std::any_of(s->keyHeld.begin(), s->keyHeld.end(), [](bool b) { return b; });
}
const std::string& Input::inputString() {
  static const std::string empty;
  auto* s = State();
  // The reference is to the live snapshot, whose text is replaced at the next BeginFrame; a caller
  // that needs it longer must copy it.
  return s ? s->text : empty;
}

void Input::QueuePointer(PointerPhase phase, Vector2 viewport) {
  auto* s = State();
  if (!s) return;
  Engine::InputState::Event e;
  e.type = Engine::InputState::Event::Type::Pointer;
  e.phase = phase;
  e.viewport = viewport;
  s->queue.push_back(std::move(e));
}
void Input::QueueKey(KeyCode key, bool down) {
  auto* s = State();
  if (!s || key == KeyCode::None) return;
  Engine::InputState::Event e;
  e.type = Engine::InputState::Event::Type::Key;
  e.key = key;
  e.down = down;
  s->queue.push_back(std::move(e));
}
void Input::QueueText(std::string text) {
  auto* s = State();
  if (!s) return;
  Engine::InputState::Event e;
  e.type = Engine::InputState::Event::Type::Text;
  e.text = std::move(text);
  s->queue.push_back(std::move(e));
}

}  // namespace engine

#pragma once
// Input scripts for replays, bots and black-box tests: one input event per line,
//   FRAME key NAME down|up
//   FRAME pointer down|move|up X Y      (viewport units 0..1, origin bottom left)
// where FRAME is the number of frames run before the event takes effect. Blank lines and
// lines starting with # are ignored; frame numbers never decrease.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Input.h"
#include "Engine/Core/Math.h"

namespace cuberun {

struct InputEvent {
  enum class Kind : std::uint8_t { Key, Pointer };

  std::int64_t frame = 0;
  Kind kind = Kind::Key;
  engine::KeyCode key = engine::KeyCode::None;
  bool down = false;                                      // keys
  engine::PointerPhase phase = engine::PointerPhase::Down;  // pointer
  engine::Vector2 position;                                // pointer, viewport units

  static InputEvent Key(std::int64_t frame, engine::KeyCode key, bool down);
  static InputEvent Pointer(std::int64_t frame, engine::PointerPhase phase, engine::Vector2 viewport);

  // Hands the event to the engine's input queue.
  void Queue() const;

  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

struct InputScriptError {
  int line = 0;  // 1-based
  std::string message;
};

class InputScript {
 public:
  InputScript() = default;
  explicit InputScript(std::vector<InputEvent> events) : events_(std::move(events)) {}

  // The whole script, or the first malformed line.
  static std::optional<InputScript> Parse(std::istream& in, InputScriptError& error);
  static std::optional<InputScript> Load(const std::filesystem::path& file, InputScriptError& error);
  // One event line: nullopt (and `message`) when malformed. Comments and blanks are the
  // caller's to skip.
  static std::optional<InputEvent> ParseLine(std::string_view line, std::string& message);
  // The line that ParseLine reads back to the same event (floats round-trip exactly).
  static std::string FormatLine(const InputEvent& event);

  const std::vector<InputEvent>& events() const { return events_; }

  // The events due before frame `frame` runs that were not taken yet.
  std::span<const InputEvent> TakeDue(std::int64_t frame);
  bool finished() const { return next_ >= events_.size(); }

 private:
  std::vector<InputEvent> events_;
  std::size_t next_ = 0;
};

// Writes events as script lines while a run goes on (flushed per line so that a crashed
// run still leaves its input behind).
class InputRecorder {
 public:
  // False when the file cannot be created.
  bool Open(const std::filesystem::path& file);
  bool isOpen() const { return out_.is_open(); }
  void Write(const InputEvent& event);

 private:
  std::ofstream out_;
};

}  // namespace cuberun

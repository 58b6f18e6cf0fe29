/*
 * Turns text lines into input events and back, and hands the events out frame by frame. Parse
 * reads a stream and passes each event line to ParseLine; TakeDue then moves a cursor through the
 * finished list as the frames advance. InputRecorder writes through FormatLine, which produces the
 * same grammar, so a recording can be parsed again. TakeDue relies on ascending frame numbers:
 * Parse enforces them, but a list given straight to the constructor must already be in order.
 */
#include "App/cuberun/InputScript.h"

#include <charconv>
#include <cmath>

namespace cuberun {
namespace {

// Cuts the line at runs of spaces and tabs. The pieces are views into the caller's text and must
// not outlive it.
std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Trailing blanks leave start at the end of the line; the test keeps that from adding an empty
    // token.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Succeeds only if the whole text is one number in range: "12x", "" and " 5" all give nullopt.
// from_chars ignores the locale, so the decimal sign is a point everywhere.
template <class T>
std::optional<T> Number(std::string_view text) {
  T value{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Without a precision, to_chars writes the shortest text that reads back to the same float, so
// 0.1f becomes "0.1".
std::string FormatFloat(float v) {
  char buf[32];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

}  // namespace

InputEvent InputEvent::Key(std::int64_t frame, engine::KeyCode key, bool down) {
  InputEvent e;
  e.frame = frame;
  e.kind = Kind::Key;
  e.key = key;
  e.down = down;
  return e;
}

// Stores the position unchecked; the 0 to 1 range is tested in ParseLine.
InputEvent InputEvent::Pointer(std::int64_t frame, engine::PointerPhase phase, engine::Vector2 viewport) {
  InputEvent e;
  e.frame = frame;
  e.kind = Kind::Pointer;
  e.phase = phase;
  e.position = viewport;
  return e;
}

void InputEvent::Queue() const {
  if (kind == Kind::Key) {
    engine::Input::QueueKey(key, down);
  } else {
    engine::Input::QueuePointer(phase, position);
  }
}

std::optional<InputEvent> InputScript::ParseLine(std::string_view line, std::string& message) {
  const auto tokens = Tokens(line);
  // Guards the reads of tokens 0 to 2 below; each kind then checks its own exact count.
  if (tokens.size() < 3) {
    message = "expected 'FRAME key NAME down|up' or 'FRAME pointer down|move|up X Y'";
    return std::nullopt;
  }
  const auto frame = Number<std::int64_t>(tokens[0]);
  if (!frame || *frame < 0) {
    message = "frame number '" + std::string(tokens[0]) + "' is not a whole number >= 0";
    return std::nullopt;
  }
  if (tokens[1] == "key") {
    if (tokens.size() != 4) {
      message = "expected 'FRAME key NAME down|up'";
      return std::nullopt;
    }
    const auto key = engine::ParseKeyCode(tokens[2]);
    if (!key || *key == engine::KeyCode::None) {
      message = "unknown key '" + std::string(tokens[2]) + "' (see --help for the names)";
      return std::nullopt;
    }
    if (tokens[3] != "down" && tokens[3] != "up") {
      message = "key state '" + std::string(tokens[3]) + "' is neither down nor up";
      return std::nullopt;
    }
    return InputEvent::Key(*frame, *key, tokens[3] == "down");
  }
  if (tokens[1] == "pointer") {
    if (tokens.size() != 5) {
      message = "expected 'FRAME pointer down|move|up X Y'";
      return std::nullopt;
    }
    engine::PointerPhase phase;
    if (tokens[2] == "down") {
      phase = engine::PointerPhase::Down;
    } else if (tokens[2] == "move") {
      phase = engine::PointerPhase::Move;
    } else if (tokens[2] == "up") {
      phase = engine::PointerPhase::Up;
    } else {
      message = "pointer phase '" + std::string(tokens[2]) + "' is none of down, move, up";
      return std::nullopt;
    }
    const auto x = Number<float>(tokens[3]);
    const auto y = Number<float>(tokens[4]);
    // The comparisons are negated on purpose: from_chars accepts "nan", which fails every
    // comparison and is therefore refused here.
    if (!x || !y || !(*x >= 0.f && *x <= 1.f) || !(*y >= 0.f && *y <= 1.f)) {
      message = "pointer position '" + std::string(tokens[3]) + " " + std::string(tokens[4]) +
                "' is not two numbers from 0 to 1";
      return std::nullopt;
    }
    return InputEvent::Pointer(*frame, phase, {*x, *y});
  }
  message = "event kind '" + std::string(tokens[1]) + "' is neither key nor pointer";
  return std::nullopt;
}

std::string InputScript::FormatLine(const InputEvent& e) {
  std::string line = std::to_string(e.frame);
  if (e.kind == InputEvent::Kind::Key) {
    line += " key ";
    line += engine::KeyCodeName(e.key);
    line += e.down ? " down" : " up";
    return line;
  }
  switch (e.phase) {
    case engine::PointerPhase::Down: line += " pointer down "; break;
    case engine::PointerPhase::Move: line += " pointer move "; break;
    case engine::PointerPhase::Up: line += " pointer up "; break;
  }
  line += FormatFloat(e.position.x);
  line += ' ';
  line += FormatFloat(e.position.y);
  return line;
}

std::optional<InputScript> InputScript::Parse(std::istream& in, InputScriptError& error) {
  std::vector<InputEvent> events;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the reported number matches what a text editor shows.
    ++number;
    // getline keeps the carriage return of a CRLF file, which would turn "down" into an unknown
    // key state.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    // A # is a comment only as the first character after blanks; behind an event it counts as an
    // extra token and the line is refused.
    if (first == std::string::npos || line[first] == '#') continue;
    std::string message;
    auto event = ParseLine(line, message);
    // Equal frame numbers are fine and keep their file order; frame 5 after frame 7 is refused
    // through the same error path as a malformed line.
    if (event && !events.empty() && event->frame < events.back().frame) {
      message = "frame " + std::to_string(event->frame) + " comes after frame " +
                std::to_string(events.back().frame);
      event.reset();
    }
    if (!event) {
      error = {number, message};
      return std::nullopt;
    }
    events.push_back(*event);
  }
  return InputScript(std::move(events));
}

std::optional<InputScript> InputScript::Load(const std::filesystem::path& file, InputScriptError& error) {
  std::ifstream in(file);
  if (!in) {
    error = {0, "cannot open the file"};
    return std::nullopt;
  }
  return Parse(in, error);
}

// With events at frames 0, 3, 3 and 7, a call for 0 answers the first, a call for 3 the next two,
// and a second call for 3 nothing. Events of skipped frames come with the next call. The span
// points into this script's own list, so the script must outlive it.
std::span<const InputEvent> InputScript::TakeDue(std::int64_t frame) {
  const std::size_t first = next_;
  while (next_ < events_.size() && events_[next_].frame <= frame) ++next_;
  return std::span<const InputEvent>(events_).subspan(first, next_ - first);
}

bool InputRecorder::Open(const std::filesystem::path& file) {
  out_.open(file, std::ios::trunc);
  // Parse skips this heading as a comment. Flushing it at once lets a failed first write show in
  // the result below.
  if (out_) out_ << "# cuberun input script\n" << std::flush;
  return out_.is_open() && out_.good();
}

void InputRecorder::Write(const InputEvent& event) {
  // Callers may write without asking first whether a recording is running.
  if (!out_.is_open()) return;
  out_ << InputScript::FormatLine(event) << '\n' << std::flush;
}

}  // namespace cuberun

/*
 * Sends log lines to stderr, an optional file and registered sinks, all held in one process-wide
 * state behind a mutex. Write does its stream output under that lock and calls the sinks after
 * releasing it. LogCapture is built on the same route: it registers a sink that stores lines under
 * a mutex of its own, and unregisters it when destroyed. The other functions render colour markup
 * and make outside text and exceptions fit to log.
 */
#include "Engine/Log/Log.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <optional>
#include <exception>
#include <fstream>
#include <iostream>
#include <algorithm>
#include <map>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::ofstream file;
  bool echo = true;
  // Tested once, when the state is created; it decides whether echoed lines carry colour escapes.
  bool stderrIsTerminal = ::isatty(STDERR_FILENO) == 1;
  int nextSink = 1;
  std::map<int, Log::Sink> sinks;
};

LogState& State() {
  // Built on first use, so code that logs during static initialisation finds it ready.
  static LogState state;
  return state;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
    default: return "";
  }
}

struct Rgb {
  int r, g, b;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RGB", "#RRGGBB" or "#RRGGBBAA" (alpha ignored), or one of the usual colour names.
std::optional<Rgb> ParseColour(std::string_view value) {
  if (value.starts_with('#')) {
    const std::string_view hex = value.substr(1);
    // This check also keeps the loop below within the eight entries of `d`.
    if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
    std::array<int, 8> d{};
    for (std::size_t i = 0; i < hex.size(); ++i) {
      if ((d[i] = HexDigit(hex[i])) < 0) return std::nullopt;
    }
    // Multiplying by 17 doubles a hex digit: "#F80" gives 255, 136, 0, the same as "#FF8800".
    if (hex.size() == 3) return Rgb{d[0] * 17, d[1] * 17, d[2] * 17};
    return Rgb{d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]};
  }
  static constexpr std::pair<std::string_view, Rgb> kNames[] = {
      {"black", {0, 0, 0}},         {"blue", {0, 0, 255}},       {"brown", {165, 42, 42}},
      {"cyan", {0, 255, 255}},      {"aqua", {0, 255, 255}},     {"darkblue", {0, 0, 160}},
      {"fuchsia", {255, 0, 255}},   {"magenta", {255, 0, 255}},  {"green", {0, 128, 0}},
      {"grey", {128, 128, 128}},    {"gray", {128, 128, 128}},   {"lightblue", {173, 216, 230}},
      {"lime", {0, 255, 0}},        {"maroon", {128, 0, 0}},     {"navy", {0, 0, 128}},
      {"olive", {128, 128, 0}},     {"orange", {255, 165, 0}},   {"purple", {128, 0, 128}},
      {"red", {255, 0, 0}},         {"silver", {192, 192, 192}}, {"teal", {0, 128, 128}},
      {"white", {255, 255, 255}},   {"yellow", {255, 255, 0}},
  };
  // Names must match exactly, so "Red" is not a colour and its tag stays in the text.
  for (const auto& [name, rgb] : kNames) {
    if (name == value) return rgb;
  }
  return std::nullopt;
}

std::string Escape(const Rgb& c) {
  return "\x1b[38;2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" +
         std::to_string(c.b) + "m";
}

}  // namespace

std::string Log::RenderMarkup(std::string_view text, bool ansi) {
  static constexpr std::string_view kOpen = "<color=", kClose = "</color>";
  if (text.find('<') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  std::vector<Rgb> open;  // colours of the open tags, innermost last
  std::size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with(kOpen)) {
      // An unclosed tag or unknown colour gives nullopt. The '<' is then copied as ordinary text
      // at the end of the loop, and scanning goes on with the next character.
      const auto end = rest.find('>');
      const auto colour = end == std::string_view::npos
                              ? std::nullopt
                              : ParseColour(rest.substr(kOpen.size(), end - kOpen.size()));
      if (colour) {
        open.push_back(*colour);
        if (ansi) out += Escape(*colour);
        i += end + 1;
        continue;
      }
    } else if (rest.starts_with(kClose) && !open.empty()) {
      open.pop_back();
      // Terminals do not nest colours, so closing an inner tag must set the outer colour again:
      // after blue inside red, red is sent once more. The reset is for the outermost tag.
      if (ansi) out += open.empty() ? std::string("\x1b[0m") : Escape(open.back());
      i += kClose.size();
      continue;
    }
    out += text[i++];
  }
  // A line must not leave the terminal coloured when a tag was left open.
  if (ansi && !open.empty()) out += "\x1b[0m";
  return out;
}

std::string LogExcerpt(std::string_view text, std::size_t maxChars) {
  // The limit counts input bytes. The result can be longer, since a control character grows to two
  // or four characters and the cut note is added.
  std::size_t cut = std::min(text.size(), maxChars);
  // Back off to the start of a UTF-8 sequence so no character is split.
  if (cut < text.size()) {
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(cut + 32);
  for (const char c : text.substr(0, cut)) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    } else {
      out += c;
    }
  }
  // The note gives the size of the whole text, not of the part left out.
  if (cut < text.size()) out += "... (cut, " + std::to_string(text.size()) + " bytes)";
  return out;
}

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = State();
  std::map<int, Sink> sinks;
  {
    std::lock_guard lock(s.mutex);
    if (s.echo) {
      std::cerr << Prefix(level) << RenderMarkup(text, s.stderrIsTerminal) << '\n';
    }
    if (s.file.is_open()) {
      s.file << Prefix(level) << RenderMarkup(text, false) << '\n';
      // Flushing after each line keeps the file current even if the program ends abruptly.
      s.file.flush();
    }
    if (s.sinks.empty()) return;
    // The copy lets sinks run without the lock. The mutex is not recursive, so a sink that called
    // AddSink or RemoveSink under it would deadlock.
    sinks = s.sinks;
  }
  LogLine line{level, std::string(text)};
  // The map is ordered by id, so sinks run in the order they were added. They get the markup
  // unrendered.
  for (auto& [id, sink] : sinks) sink(line);
}

bool Log::SetFile(const std::string& path) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Opening a stream that is already open fails, so the old file is closed first. If the new path
  // can't be opened, file logging stays off.
  if (s.file.is_open()) s.file.close();
  if (path.empty()) return true;
  s.file.open(path, std::ios::app);
  return s.file.is_open();
}

void Log::SetEchoToStderr(bool echo) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.echo = echo;
}

int Log::AddSink(Sink sink) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Ids count upwards and are not reused, so removing an old id twice can't hit a newer sink.
  int id = s.nextSink++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

// The sink may be called as soon as it is registered. This works because mutex_ and lines_ are
// declared before sinkId_ and so already exist.
LogCapture::LogCapture()
    : sinkId_(Log::AddSink([this](const LogLine& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
      })) {}

// The sink holds a pointer to this object, so it is unregistered before the members are destroyed.
LogCapture::~LogCapture() { Log::RemoveSink(sinkId_); }

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::Texts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (auto& l : lines_) out.push_back(l.text);
  return out;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

int LogCapture::Count(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  // Counts matching lines, not occurrences: a line holding the fragment twice adds 1.
  for (auto& l : lines_) n += l.text.find(fragment) != std::string::npos ? 1 : 0;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

std::string CurrentExceptionMessage() {
  try {
    // Rethrows the exception being handled to learn its type. With none being handled, this would
    // end the program through std::terminate.
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace engine

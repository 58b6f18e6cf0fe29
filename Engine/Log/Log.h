#pragma once
// The engine log: info, warning and error lines to stderr, an optional log file and any
// number of sinks (tests capture lines through LogCapture). Lines may carry colour markup,
// "<color=#RRGGBB>...</color>" or "<color=NAME>...</color>": a terminal shows the colours,
// the log file gets the plain text, sinks get the line as written.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;

  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Also append every line to this file (empty path: stop). Returns false if it can't open.
  static bool SetFile(const std::string& path);
  // Lines are echoed to stderr unless turned off (quiet tests, benchmarks).
  static void SetEchoToStderr(bool echo);

  static int AddSink(Sink sink);
  static void RemoveSink(int id);

  // The text with its colour markup turned into terminal true-colour escapes (ansi) or
  // removed. Text that only looks like markup is kept as it is.
  static std::string RenderMarkup(std::string_view text, bool ansi);
};

// An excerpt of outside text (a response body, a file) fit for one log line: at most
// `maxChars` bytes, cut on a character boundary and marked "... (cut, N bytes)", with line
// breaks and other control characters escaped so that it stays one line.
std::string LogExcerpt(std::string_view text, std::size_t maxChars = 300);

// Inside a catch block: what() of the exception being handled, or "unknown exception".
std::string CurrentExceptionMessage();

// Collects every line written while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  std::vector<std::string> Texts() const;
  bool Contains(std::string_view fragment) const;
  int Count(std::string_view fragment) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
  int sinkId_;
};

}  // namespace engine

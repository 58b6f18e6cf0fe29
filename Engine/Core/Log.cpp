/*
 * Sends each log line to stderr, an optional file and any registered sinks, all held in one
 * process-wide state behind a mutex. Write does the stream output under the lock but calls the
 * sinks after releasing it. LogCapture is such a sink: it registers itself for its lifetime and
 * collects lines under a mutex of its own.
 */
#include "Engine/Core/Log.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::ofstream file;
  bool echo = true;
  int nextSink = 1;
  // Ordered by id, and ids only count up, so sinks are called in the order they were added.
  std::map<int, Log::Sink> sinks;
};

LogState& State() {
  // Built on first use, so logging works even from the initialisers of other static objects.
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

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = State();
  std::map<int, Sink> sinks;
  {
    std::lock_guard lock(s.mutex);
    if (s.echo) {
      std::cerr << Prefix(level) << text << '\n';
    }
    if (s.file.is_open()) {
      s.file << Prefix(level) << text << '\n';
      // Flushed line by line, so the file holds the latest lines even if the program then crashes.
      s.file.flush();
    }
    if (s.sinks.empty()) return;
    // The sinks run from a copy with the lock released: one that logs, or adds or removes a sink,
    // would otherwise deadlock on the mutex.
    sinks = s.sinks;
  }
  LogLine line{level, std::string(text)};
  for (auto& [id, sink] : sinks) sink(line);
}

bool Log::SetFile(const std::string& path) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file.is_open()) s.file.close();
  // An empty path just closes the old file, which counts as success.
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
  int id = s.nextSink++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

LogCapture::LogCapture()
    : sinkId_(Log::AddSink([this](const LogLine& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
      })) {}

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
  for (auto& l : lines_) n += l.text.find(fragment) != std::string::npos ? 1 : 0;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

// Rethrows the exception being handled to learn its type, so it must be called from within a catch
// block; with no exception active, the bare throw ends the program.
std::string CurrentExceptionMessage() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace engine

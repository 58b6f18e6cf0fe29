#pragma once
// An external command for the build tools: runs to its end and reports whether it succeeded.
#include <string>
#include <vector>

#include "Engine/Core/Event.h"

namespace Nimbo {

class ExternalProcess {
 public:
  // argv[0] is looked up in PATH.
  explicit ExternalProcess(std::vector<std::string> argv) : _argv(std::move(argv)) {}
  virtual ~ExternalProcess() = default;

  // Raised on the thread that ran the process; true when it exited with status 0.
  engine::Event<bool> OnEnded;

  // Runs the command to its end (blocking the calling thread), then raises OnEnded.
  virtual bool Run();
  int exitCode() const { return _exitCode; }

 private:
  std::vector<std::string> _argv;
  int _exitCode = -1;
};

}  // namespace Nimbo

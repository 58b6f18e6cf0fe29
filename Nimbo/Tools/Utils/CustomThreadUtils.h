#pragma once
// Chains of build-tool jobs: external processes one after another, or a list of processes
// or actions on the worker thread with a completion back on the main thread.
#include <functional>
#include <memory>
#include <vector>

#include "Nimbo/Tools/Utils/ExternalProcess.h"

namespace Nimbo {

class CustomThreadUtils {
 public:
  using Action = std::function<void()>;
  using Processes = std::vector<std::shared_ptr<ExternalProcess>>;

  // Runs the processes in order on the calling thread (each starts when the one before has
  // ended), then `action`.
  static void ExecuteAsync(Action action, const Processes& processes);
  // The worker runs every process (or action) in list order; when all are done the main
  // thread logs "Thread finished" and runs `actionWhenFinished` (in the engine's next frame,
  // or from RunCompletions where no engine runs).
  static void RunBackgroundThread(Action actionWhenFinished, Processes processes);
  static void RunBackgroundThread(Action actionWhenFinished, std::vector<Action> actions);

  // For tools without a frame loop: run the finished jobs' completions now.
  static int RunCompletions();
  // Blocks until the worker has run everything posted so far.
  static void WaitIdle();
};

}  // namespace Nimbo

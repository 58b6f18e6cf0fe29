/*
 * Packs each background list into one job on the shared BackgroundWorker, so the entries of two
 * lists never interleave. An exception from one entry skips the rest of its list, but the
 * completion still runs.
 */
#include "Nimbo/Tools/Utils/CustomThreadUtils.h"

#include "Engine/Log/Log.h"
#include "Nimbo/Tools/Utils/BackgroundWorker.h"
#include "Nimbo/Tools/Utils/MainThreadDispatcher.h"

namespace Nimbo {

namespace {
void Post(std::function<void()> work, CustomThreadUtils::Action whenFinished) {
  // Registered before the job is queued, so the completion has its route to the main thread even
  // if the job ends at once.
  MainThreadDispatcher::EnsureRegistered();
  BackgroundWorker::Shared().Post(std::move(work),
                                               [whenFinished = std::move(whenFinished)] {
                                                 engine::Log::Info("Thread finished");
                                                 if (whenFinished) whenFinished();
                                               });
}
}  // namespace

void CustomThreadUtils::ExecuteAsync(Action action, const Processes& processes) {
  for (const auto& p : processes) {
    // The result is ignored: a failed process does not stop the ones after it.
    if (p) p->Run();
  }
  if (action) action();
}

void CustomThreadUtils::RunBackgroundThread(Action actionWhenFinished, Processes processes) {
  // The job owns the list, and its shared pointers keep the processes alive after this call
  // returns.
  Post(
      [processes = std::move(processes)] {
        for (const auto& p : processes) {
          if (p) p->Run();
        }
      },
      std::move(actionWhenFinished));
}

void CustomThreadUtils::RunBackgroundThread(Action actionWhenFinished, std::vector<Action> actions) {
  Post(
      [actions = std::move(actions)] {
        for (const auto& a : actions) {
          if (a) a();
        }
      },
      std::move(actionWhenFinished));
}

int CustomThreadUtils::RunCompletions() { return BackgroundWorker::Shared().RunCompletions(); }

// This wait does not run completions itself; a tool without a frame loop calls RunCompletions
// afterwards.
void CustomThreadUtils::WaitIdle() { BackgroundWorker::Shared().WaitIdle(); }

}  // namespace Nimbo

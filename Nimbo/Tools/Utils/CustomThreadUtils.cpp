#include "Nimbo/Tools/Utils/CustomThreadUtils.h"

#include "Engine/Core/Log.h"
#include "Nimbo/Core/Utils/Singleton.h"
#include "Nimbo/Tools/Utils/BackgroundWorker.h"
#include "Nimbo/Tools/Utils/MainThreadDispatcher.h"

namespace Nimbo {

namespace {
void Post(std::function<void()> work, CustomThreadUtils::Action whenFinished) {
  MainThreadDispatcher::EnsureRegistered();
  Singleton<BackgroundWorker>::Instance().Post(std::move(work),
                                               [whenFinished = std::move(whenFinished)] {
                                                 engine::Log::Info("Thread finished");
                                                 if (whenFinished) whenFinished();
                                               });
}
}  // namespace

void CustomThreadUtils::ExecuteAsync(Action action, const Processes& processes) {
  for (const auto& p : processes) {
    if (p) p->Run();
  }
  if (action) action();
}

void CustomThreadUtils::RunBackgroundThread(Action actionWhenFinished, Processes processes) {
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

int CustomThreadUtils::RunCompletions() { return Singleton<BackgroundWorker>::Instance().RunCompletions(); }

void CustomThreadUtils::WaitIdle() { Singleton<BackgroundWorker>::Instance().WaitIdle(); }

}  // namespace Nimbo

#include "App/cuberun/HeadlessRunner.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "App/cuberun/AutoplayProgress.h"

#include "Engine/Audio/AudioSystem.h"
#include "Engine/Core/Engine.h"
#include "Engine/Log/Log.h"
#include "Engine/Net/HttpClient.h"

namespace cuberun {

int HeadlessRunner::Run() {
  const float dt = session_.options().FixedFrameTime().value_or(Options::kHeadlessDt);
  // A long autoplay run tells a person watching a terminal how far it got; a pipe or a
  // file gets nothing.
  const bool showProgress = session_.autoplay() != nullptr && ::isatty(STDOUT_FILENO) == 1;
  AutoplayProgress progress;
  const auto wallStart = std::chrono::steady_clock::now();
  auto wallSeconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(); };
  while (!session_.Finished()) {
    session_.Step(dt);
    // Frames run far faster than real time; while a request is in flight, give the network
    // up to one frame of real time so that answers arrive before the game's time-outs do.
    auto& http = session_.engine().http();
    if (http.Pending() > 0) {
      http.Wait(std::chrono::milliseconds(static_cast<int>(dt * 1000.f) + 1));
    }
    // Nobody listens: drop the sounds instead of letting the record fill up.
    (void)engine::AudioSystem::TakePlayRequests();
    if (showProgress) {
      if (auto line = progress.Update(session_.autoplay()->levelsDone(), wallSeconds(), session_.gameSeconds()))
        std::printf("%s\n", line->c_str());
    }
  }
  if (showProgress) {
    if (auto line = progress.Finish(session_.autoplay()->levelsDone(), wallSeconds(), session_.gameSeconds()))
      std::printf("%s\n", line->c_str());
    std::fflush(stdout);
  }
  session_.Quit();
  engine::Log::Info("cuberun: headless run ended after " + std::to_string(session_.frame()) +
                    " frames");
  // A bot that could not win a level is a failed run, not a finished one.
  return session_.autoplay() != nullptr && session_.autoplay()->gaveUp() ? 1 : 0;
}

}  // namespace cuberun

#include "App/cuberun/HeadlessRunner.h"

#include "Engine/Audio/AudioSystem.h"
#include "Engine/Core/Engine.h"
#include "Engine/Log/Log.h"
#include "Engine/Net/HttpClient.h"

namespace cuberun {

int HeadlessRunner::Run() {
  const float dt = session_.options().FixedFrameTime().value_or(Options::kHeadlessDt);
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
  }
  session_.Quit();
  engine::Log::Info("cuberun: headless run ended after " + std::to_string(session_.frame()) +
                    " frames");
  return 0;
}

}  // namespace cuberun

#include "App/cuberun/HeadlessRunner.h"

#include "Engine/Audio/AudioSystem.h"
#include "Engine/Core/Log.h"

namespace cuberun {

int HeadlessRunner::Run() {
  const float dt = session_.options().FixedFrameTime().value_or(Options::kHeadlessDt);
  while (!session_.Finished()) {
    session_.Step(dt);
    // Nobody listens: drop the sounds instead of letting the record fill up.
    (void)engine::AudioSystem::TakePlayRequests();
  }
  session_.Quit();
  engine::Log::Info("cuberun: headless run ended after " + std::to_string(session_.frame()) +
                    " frames");
  return 0;
}

}  // namespace cuberun

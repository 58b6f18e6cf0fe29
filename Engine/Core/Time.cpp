/*
 * Answers clock queries from the current engine's time state, looked up anew on each call so that
 * no pointer outlives the engine. Without an engine the getters answer fixed defaults and the
 * setters do nothing. A FrameLagScope puts a lag into that same state while a handler runs, and
 * CurrentFrameLag() reads it back, which is how a tween created in the handler learns its share of
 * the frame.
 */
#include "Engine/Core/Time.h"

#include "Engine/Core/Engine.h"
#include "Engine/Core/EngineInternals.h"
#include "Engine/Core/FrameLag.h"

namespace engine {
namespace {
Engine::TimeState* State() {
  Engine* e = Engine::CurrentOrNull();
  return e ? &EngineInternals::Time(*e) : nullptr;
}
}  // namespace

float Time::deltaTime() {
  auto* s = State();
  if (!s) return 0.f;
  return s->inFixedStep ? s->fixedDeltaTime : s->deltaTime;
}
float Time::unscaledDeltaTime() {
  auto* s = State();
  return s ? s->unscaledDeltaTime : 0.f;
}
float Time::time() {
  auto* s = State();
  if (!s) return 0.f;
  return static_cast<float>(s->inFixedStep ? s->fixedTime : s->time);
}
float Time::unscaledTime() {
  auto* s = State();
  return s ? static_cast<float>(s->unscaledTime) : 0.f;
}
float Time::realtimeSinceStartup() { return static_cast<float>(realtimeAsDouble()); }
double Time::realtimeAsDouble() {
  auto* s = State();
  return s ? s->realtime : 0.0;
}
// Stays on the frame clock even inside a fixed step, where time() switches to the fixed clock.
double Time::timeAsDouble() {
  auto* s = State();
  return s ? s->time : 0.0;
}
float Time::timeScale() {
  auto* s = State();
  return s ? s->timeScale : 1.f;
}
void Time::SetTimeScale(float scale) {
  // NaN fails the comparison, so it becomes 0 like a negative scale.
  if (auto* s = State()) s->timeScale = scale > 0.f ? scale : 0.f;
}
float Time::fixedDeltaTime() {
  auto* s = State();
  return s ? s->fixedDeltaTime : 0.02f;
}
void Time::SetFixedDeltaTime(float seconds) {
  // A zero step would never end the frame's fixed-step loop.
  if (auto* s = State()) s->fixedDeltaTime = seconds > 0.0001f ? seconds : 0.0001f;
}
float Time::maximumDeltaTime() {
  auto* s = State();
  return s ? s->maximumDeltaTime : 1.f / 3.f;
}
void Time::SetMaximumDeltaTime(float seconds) {
  if (auto* s = State()) s->maximumDeltaTime = seconds > 0.f ? seconds : 0.f;
}
std::int64_t Time::frameCount() {
  auto* s = State();
  return s ? s->frameCount : 0;
}
float Time::fixedTime() {
  auto* s = State();
  return s ? static_cast<float>(s->fixedTime) : 0.f;
}
bool Time::inFixedTimeStep() {
  auto* s = State();
  return s && s->inFixedStep;
}

// Points into the live state, which a nested scope overwrites: copy the lag to keep it.
const FrameLag* CurrentFrameLag() {
  auto* s = State();
  return s && s->inLag ? &s->lag : nullptr;
}

FrameLagScope::FrameLagScope(FrameLag lag) {
  auto* s = State();
  if (!s) return;
  engaged_ = true;
  // Flag and lag are saved together so that a nested scope hands the outer handler its own lag
  // back.
  hadPrevious_ = s->inLag;
  previous_ = s->lag;
  s->inLag = true;
  s->lag = lag;
}

FrameLagScope::~FrameLagScope() {
  if (!engaged_) return;
  // The engine may have gone while the handler ran.
  if (auto* s = State()) {
    s->inLag = hadPrevious_;
    s->lag = previous_;
  }
}

}  // namespace engine

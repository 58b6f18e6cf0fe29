#pragma once
// How long before the end of the frame the event being handled really happened: a tween
// that reached its end part-way through the frame's time, a timed wait that was over
// before the frame's clock got there. What the handler starts (a tween, a timed wait)
// counts from that moment and is handed the rest of the frame, so chains of animations
// and waits do not drift by up to a frame per link.
namespace engine {

struct FrameLag {
  double scaled = 0.0;    // seconds of scaled time
  double unscaled = 0.0;  // the same span in unscaled time
};

// The lag of the handler now running; nullptr outside one (or without an engine).
const FrameLag* CurrentFrameLag();

// Marks the handler run inside it; scopes nest.
class FrameLagScope {
 public:
  explicit FrameLagScope(FrameLag lag);
  ~FrameLagScope();
  FrameLagScope(const FrameLagScope&) = delete;
  FrameLagScope& operator=(const FrameLagScope&) = delete;

 private:
  FrameLag previous_;
  bool hadPrevious_ = false;
  bool engaged_ = false;
};

}  // namespace engine

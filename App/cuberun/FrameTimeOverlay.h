#pragma once
// The F1 overlay of the window: the last frame's time and the mean and worst of the
// recent frames, with the object count.
#include <array>
#include <cstddef>

namespace cuberun {

class FrameTimeOverlay {
 public:
  static constexpr std::size_t kWindow = 120;  // frames the mean and worst look back on

  void Toggle() { visible_ = !visible_; }
  bool visible() const { return visible_; }

  void Add(float milliseconds);
  float last() const { return last_; }
  float mean() const;
  float worst() const;

  // An ImGui window in the top left corner; call between NewFrame and Render.
  void Draw(int objectCount, int drawnCount) const;

 private:
  std::array<float, kWindow> samples_{};
  std::size_t count_ = 0, next_ = 0;
  float last_ = 0.f;
  bool visible_ = false;
};

}  // namespace cuberun

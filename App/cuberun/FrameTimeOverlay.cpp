/*
 * Keeps the latest frame times in a fixed ring and shows their mean and worst in a small ImGui
 * window. Add overwrites the oldest sample once the ring is full, and Draw recomputes both figures
 * from the stored samples while the overlay is visible.
 */
#include "App/cuberun/FrameTimeOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <numeric>

namespace cuberun {

void FrameTimeOverlay::Add(float ms) {
  last_ = ms;
  // Until the ring is full, next_ equals count_, so the first count_ slots are exactly the filled
  // ones. Afterwards all slots are valid, and their order matters to neither the sum nor the
  // maximum.
  samples_[next_] = ms;
  next_ = (next_ + 1) % kWindow;
  count_ = std::min(count_ + 1, kWindow);
}

float FrameTimeOverlay::mean() const {
  if (count_ == 0) return 0.f;
  return std::accumulate(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(count_), 0.f) /
         static_cast<float>(count_);
}

float FrameTimeOverlay::worst() const {
  if (count_ == 0) return 0.f;
  return *std::max_element(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(count_));
}

void FrameTimeOverlay::Draw(int objectCount, int drawnCount) const {
  if (!visible_) return;
  ImGui::SetNextWindowPos(ImVec2(8.f, 8.f));
  ImGui::SetNextWindowBgAlpha(0.6f);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs |
                                 ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
  if (ImGui::Begin("Frame time", nullptr, flags)) {
    const float m = mean();
    ImGui::Text("frame %.2f ms", static_cast<double>(last_));
    // With no samples the mean is 0, and the test shows 0 fps in place of a division by zero.
    ImGui::Text("mean  %.2f ms (%.0f fps)", static_cast<double>(m), m > 0.f ? 1000.0 / static_cast<double>(m) : 0.0);
    ImGui::Text("worst %.2f ms", static_cast<double>(worst()));
    ImGui::Text("objects %d, drawn %d", objectCount, drawnCount);
  }
  ImGui::End();
}

}  // namespace cuberun

#include "App/cuberun/GameViewport.h"

#include <algorithm>
#include <cmath>

namespace cuberun {
namespace {

// Of the usable height: room for the title bar and a little desktop around the window.
constexpr float kHeightShare = 0.9f;
constexpr float kWidthShare = 0.95f;

}  // namespace

WindowSize GameViewport::InitialWindowSize(int usableWidth, int usableHeight) {
  if (usableWidth <= 0 || usableHeight <= 0) return {540, 960};
  // Whole steps of 9 x 16 points, so that the first window needs no bars at all.
  const int byHeight = static_cast<int>(static_cast<float>(usableHeight) * kHeightShare) / kAspectHeight;
  const int byWidth = static_cast<int>(static_cast<float>(usableWidth) * kWidthShare) / kAspectWidth;
  const int steps = std::max(1, std::min(byHeight, byWidth));
  return {steps * kAspectWidth, steps * kAspectHeight};
}

PixelRect GameViewport::Fit(int drawableWidth, int drawableHeight) {
  if (drawableWidth <= 0 || drawableHeight <= 0) return {};
  // Width over height against 9:16 in integers: wider than the game gives side bars.
  const long long w = drawableWidth, h = drawableHeight;
  PixelRect r;
  if (w * kAspectHeight > h * kAspectWidth) {
    r.height = drawableHeight;
    r.width = std::max(1, static_cast<int>((h * kAspectWidth + kAspectHeight / 2) / kAspectHeight));
  } else {
    r.width = drawableWidth;
    r.height = std::max(1, static_cast<int>((w * kAspectHeight + kAspectWidth / 2) / kAspectWidth));
  }
  r.width = std::min(r.width, drawableWidth);
  r.height = std::min(r.height, drawableHeight);
  r.x = (drawableWidth - r.width) / 2;
  r.y = (drawableHeight - r.height) / 2;
  return r;
}

void GameViewport::Resize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  drawableWidth_ = std::max(drawableWidth, 0);
  drawableHeight_ = std::max(drawableHeight, 0);
  pixels_ = Fit(drawableWidth_, drawableHeight_);
  pointsPerPixel_ = drawableWidth_ > 0 && windowWidth > 0
                        ? static_cast<float>(windowWidth) / static_cast<float>(drawableWidth_)
                        : 1.f;
}

ScreenPlacement GameViewport::placement() const {
  // The drawable's top edge is window point 0; the picture's top edge lies a bar below.
  const int topBar = drawableHeight_ - (pixels_.y + pixels_.height);
  return {static_cast<float>(pixels_.x) * pointsPerPixel_, static_cast<float>(topBar) * pointsPerPixel_,
          pointsPerPixel_};
}

engine::Vector2 GameViewport::Unclamped(int x, int y) const {
  if (pixels_.width <= 0 || pixels_.height <= 0) return {0.f, 0.f};
  const ScreenPlacement p = placement();
  const float px = (static_cast<float>(x) - p.left) / p.pointsPerPixel;  // pixels from the picture's left
  const float py = (static_cast<float>(y) - p.top) / p.pointsPerPixel;   // and from its top
  return {px / static_cast<float>(pixels_.width), 1.f - py / static_cast<float>(pixels_.height)};
}

std::optional<engine::Vector2> GameViewport::ToViewport(int x, int y) const {
  const engine::Vector2 v = Unclamped(x, y);
  if (pixels_.width <= 0 || v.x < 0.f || v.x > 1.f || v.y < 0.f || v.y > 1.f) return std::nullopt;
  return v;
}

engine::Vector2 GameViewport::ToViewportClamped(int x, int y) const {
  const engine::Vector2 v = Unclamped(x, y);
  return {std::clamp(v.x, 0.f, 1.f), std::clamp(v.y, 0.f, 1.f)};
}

}  // namespace cuberun

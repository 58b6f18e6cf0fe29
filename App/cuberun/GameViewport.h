#pragma once
// Where the game's portrait picture sits in the window: the largest 9:16 rectangle centred
// in the window (bars fill the rest), the window's first size, and the mapping of mouse
// points onto the game's viewport, so that a click lands where the picture shows it.
#include <optional>

#include "Engine/Core/Math.h"

namespace cuberun {

// Pixels of the drawable, origin bottom left (OpenGL's).
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Where the drawers put engine screen pixels: the picture's top-left corner in window
// points (ImGui's coordinates) and points per pixel (1 unless the display is HiDPI).
struct ScreenPlacement {
  float left = 0.f, top = 0.f;
  float pointsPerPixel = 1.f;
};

struct WindowSize {
  int width = 0, height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

class GameViewport {
 public:
  static constexpr int kAspectWidth = 9, kAspectHeight = 16;

  // The window's first size (points) on a display whose usable area is that large: the
  // game's shape at most of the usable height, narrower displays limiting the width.
  static WindowSize InitialWindowSize(int usableWidth, int usableHeight);
  // The game's rectangle in a drawable of that many pixels.
  static PixelRect Fit(int drawableWidth, int drawableHeight);

  // The window in points (mouse coordinates) and its drawable in pixels.
  void Resize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

  const PixelRect& pixels() const { return pixels_; }
  ScreenPlacement placement() const;

  // A mouse point (points, origin top left) in viewport units (origin bottom left):
  // nullopt in the bars, so that a press there touches nothing of the game.
  std::optional<engine::Vector2> ToViewport(int x, int y) const;
  // The same held to the picture's edge (moves and releases of a drag that left it).
  engine::Vector2 ToViewportClamped(int x, int y) const;

 private:
  engine::Vector2 Unclamped(int x, int y) const;

  PixelRect pixels_;
  int drawableWidth_ = 0, drawableHeight_ = 0;
  float pointsPerPixel_ = 1.f;
};

}  // namespace cuberun

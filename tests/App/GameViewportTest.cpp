// The game's 9:16 picture in a window of any shape: its first size on a display, the bars
// around it, and mouse points that land where the picture shows them.
#include <gtest/gtest.h>

#include "App/cuberun/GameViewport.h"

namespace cuberun {
namespace {

TEST(GameViewportTest, TheFirstWindowIsThePortraitShapeAtMostOfTheUsableHeight) {
  const struct {
    int usableWidth, usableHeight;
    WindowSize expected;
  } cases[] = {
      {1920, 1040, {522, 928}},   // a full-HD desktop less its task bar
      {1280, 720, {360, 640}},    // the small desktop that gave 344 x 612 before
      {3840, 2160, {1089, 1936}},  // a large display: no cap at phone size
      {500, 1000, {468, 832}},    // a tall narrow display: the width limits
      {0, 0, {540, 960}},         // no display facts
  };
  for (const auto& c : cases) {
    const WindowSize size = GameViewport::InitialWindowSize(c.usableWidth, c.usableHeight);
    EXPECT_EQ(size, c.expected) << c.usableWidth << " x " << c.usableHeight << " gave " << size.width << " x "
                                << size.height;
    EXPECT_EQ(GameViewport::Fit(size.width, size.height), (PixelRect{0, 0, size.width, size.height}));  // no bars
  }
}

TEST(GameViewportTest, ThePictureIsTheLargestCentred9By16Rectangle) {
  const struct {
    int width, height;
    PixelRect expected;
  } cases[] = {
      {540, 960, {0, 0, 540, 960}},      // the game's shape: no bars
      {1000, 960, {230, 0, 540, 960}},   // wider: bars left and right
      {540, 1200, {0, 120, 540, 960}},   // taller: bars above and below
      {541, 960, {0, 0, 540, 960}},      // a pixel too wide: a bar, never a stretched picture
      {1, 1, {0, 0, 1, 1}},              // tiny: still a picture to draw into
      {0, 600, {0, 0, 0, 0}},            // minimised
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GameViewport::Fit(c.width, c.height), c.expected) << c.width << " x " << c.height;
  }
}

TEST(GameViewportTest, MousePointsMapOntoThePictureAndMissItInTheBars) {
  struct Case {
    const char* what;
    int windowWidth, windowHeight, drawableWidth, drawableHeight;
    int x, y;                // mouse, points from the top left
    bool onPicture;
    engine::Vector2 viewport;  // origin bottom left; clamped when off the picture
  };
  const Case cases[] = {
      {"centre of a window of the game's shape", 540, 960, 540, 960, 270, 480, true, {0.5f, 0.5f}},
      {"top left corner", 540, 960, 540, 960, 0, 0, true, {0.f, 1.f}},
      {"centre with side bars", 1000, 960, 1000, 960, 500, 480, true, {0.5f, 0.5f}},
      {"left edge of the picture past a side bar", 1000, 960, 1000, 960, 230, 960, true, {0.f, 0.f}},
      {"in the left bar", 1000, 960, 1000, 960, 100, 480, false, {0.f, 0.5f}},
      {"in the top bar", 540, 1200, 540, 1200, 270, 60, false, {0.5f, 1.f}},
      {"a quarter up with bars above and below", 540, 1200, 540, 1200, 270, 840, true, {0.5f, 0.25f}},
      {"HiDPI: points are half the pixels", 500, 480, 1000, 960, 250, 240, true, {0.5f, 0.5f}},
      {"HiDPI, in the right bar", 500, 480, 1000, 960, 400, 240, false, {1.f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameViewport viewport;
    viewport.Resize(c.windowWidth, c.windowHeight, c.drawableWidth, c.drawableHeight);
    const auto at = viewport.ToViewport(c.x, c.y);
    ASSERT_EQ(at.has_value(), c.onPicture);
    const engine::Vector2 v = at.value_or(viewport.ToViewportClamped(c.x, c.y));
    EXPECT_NEAR(v.x, c.viewport.x, 1e-3f);
    EXPECT_NEAR(v.y, c.viewport.y, 1e-3f);
  }
}

TEST(GameViewportTest, DrawersPlaceTheScreenAtThePicturesCorner) {
  GameViewport viewport;
  viewport.Resize(500, 1000, 1000, 2000);  // HiDPI, bars of 111 pixels above and below
  ASSERT_EQ(viewport.pixels(), (PixelRect{0, 111, 1000, 1778}));
  const ScreenPlacement p = viewport.placement();
  EXPECT_FLOAT_EQ(p.left, 0.f);
  EXPECT_FLOAT_EQ(p.top, 55.5f);
  EXPECT_FLOAT_EQ(p.pointsPerPixel, 0.5f);
}

}  // namespace
}  // namespace cuberun

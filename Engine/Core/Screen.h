#pragma once
// The size of the game's screen in pixels (portrait phone by default; the window front-end
// sets its own).
namespace engine {

class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int width, int height);
  static float dpi() { return 420.f; }

  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;
};

}  // namespace engine

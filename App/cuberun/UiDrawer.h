#pragma once
// Draws what the engine's UI and text components hold into Dear ImGui's background draw
// list (so ImGui windows such as the frame-time overlay stay on top): world-space 3D
// labels (TextMesh) that face the camera (GlRenderer draws those lying in their object's
// plane, depth tested) and world canvases at their projected corners,
// then screen canvases by sorting order at their rectangles, scaled from the engine's
// screen to the window. Images show colour and fill amount, texts their alignment;
// everything under a control that is not interactable is dimmed.
#include <vector>

#include "App/cuberun/GameViewport.h"
#include "Engine/Core/Math.h"

struct ImDrawList;
struct ImFont;

namespace engine {
class Camera;
class Canvas;
class Engine;
class GameObject;
class Image;
class Text;
class TextMesh;
}  // namespace engine

namespace cuberun {

class UiDrawer {
 public:
  // `font` may be null (ImGui's default font).
  explicit UiDrawer(ImFont* font) : font_(font) {}

  // `placement`: where the engine's screen lies in ImGui units (the picture's corner, and
  // points per pixel: 1 unless the window is HiDPI).
  void Draw(engine::Engine& engine, ImDrawList& list, const ScreenPlacement& placement);

  // Colour of a control drawn dimmed (not interactable).
  static engine::Color Dimmed(engine::Color c);

 private:
  struct Label {
    const engine::TextMesh* text;
    float depth;
  };

  void DrawTextMeshes(engine::Engine& engine, const engine::Camera& camera);
  void DrawCanvas(engine::Canvas& canvas);
  void DrawObject(engine::GameObject& object, bool dimmed, int depth);
  void DrawImage(const engine::Image& image, const engine::Vector3 (&corners)[4], bool dimmed);
  void DrawText(const engine::Text& text, const engine::Vector3 (&corners)[4], float unitsToPixels,
                bool dimmed, bool caret);
  // Engine screen pixels (origin bottom left) to ImGui coordinates.
  float ToX(float x) const { return left_ + x * scale_; }
  float ToY(float y) const { return top_ + (static_cast<float>(screenHeight_) - y) * scale_; }

  ImFont* font_;
  ImDrawList* list_ = nullptr;
  const engine::Camera* camera_ = nullptr;
  bool worldCanvas_ = false;
  float scale_ = 1.f;
  float left_ = 0.f, top_ = 0.f;
  int screenHeight_ = 0;
  std::vector<engine::Canvas*> canvases_;  // reused every frame
  std::vector<Label> labels_;
};

}  // namespace cuberun

#pragma once
// Draws the 3D world of the current engine with OpenGL 3.3 core: every active mesh
// renderer as its primitive shape, lit by one directional light, in its material's
// "_Color", with an outline hull in "_OtlColor" where the material has one, from the
// scene's main camera. Named models are drawn as their bounding cube until real models
// exist. Labels that lie in their object's plane (TextMesh with faceCamera off: the
// numbers on the cubes' faces) are drawn here too, in the world and depth tested, so that
// a number on a hidden face never shows through its box; labels facing the camera are
// UiDrawer's. Trails are ribbons in the world too, turned towards the camera, blended and
// depth tested, so that a bullet's streak passes behind the box it flies past. Needs a
// current GL context (GLEW initialised) for its whole life.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "App/cuberun/GameViewport.h"
#include "Engine/Core/Math.h"
#include "Engine/Render/Mesh.h"

struct ImFont;
struct ImFontAtlas;

namespace engine {
class Engine;
class Material;
class TextMesh;
class TrailRenderer;
class Transform;
}  // namespace engine

namespace cuberun {

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Glyphs of the world labels are rasterised from this font once (ImGui's own font
  // when the file is missing).
  static constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  // Compiles the shaders, uploads the shapes and the glyphs; false with `error()` when GL
  // refuses.
  bool Init(const std::string& fontFile = kFontFile);
  const std::string& error() const { return error_; }

  // Clears `target` (framebuffer pixels, origin bottom left) to the camera's background
  // and draws the world into it; the rest of the framebuffer is left alone. Answers the
  // number of objects drawn (labels not counted).
  int Draw(engine::Engine& engine, const PixelRect& target);
  int Draw(engine::Engine& engine, int framebufferWidth, int framebufferHeight) {
    return Draw(engine, PixelRect{0, 0, framebufferWidth, framebufferHeight});
  }
  // Labels drawn in their plane by the last Draw.
  int labelCount() const { return labelCount_; }

  // One corner of a label's glyph quad, in the world.
  struct TextVertex {
    float position[3];
    float uv[2];
    float color[4];
    float facing[3];  // towards the side the label reads from
  };
  // Appends the glyph quads (two triangles each) of one label lying in its object's x-y
  // plane, read from the object's -z side; answers the number of quads.
  int AppendLabel(const engine::TextMesh& label, std::vector<TextVertex>& out) const;

  // One corner of a trail's ribbon, in the world.
  struct TrailVertex {
    float position[3];
    float color[4];
  };
  // Appends the ribbon of one trail (two triangles per segment, oldest point first, up to
  // the object itself), its flat side towards `eye`; answers the number of segments.
  static int AppendTrail(const engine::TrailRenderer& trail, engine::Vector3 eye, std::vector<TrailVertex>& out);

 private:
  // A vertex array over one buffer that is refilled every frame and only ever grows.
  struct StreamBuffer {
    unsigned vao = 0, vbo = 0;
    std::size_t bytes = 0;
    // Creates both and leaves them bound for the attribute layout.
    void Create();
    void Destroy();
    // Binds both and uploads `size` bytes.
    void Fill(const void* data, std::size_t size);
  };
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int indexCount = 0;
  };
  struct DrawItem {
    const GpuMesh* mesh;
    engine::Matrix4x4 model;
    engine::Color color;
    engine::Color outline;
    bool hasOutline;
    float distance;  // from the camera, for the transparent pass
  };

  void Collect(engine::Engine& engine, engine::Vector3 cameraPosition);
  void Add(const engine::Mesh& mesh, const engine::Transform& transform, const engine::Material* material,
           engine::Vector3 cameraPosition);
  void DrawItemNow(const DrawItem& item, bool outlinePass);
  bool InitText(const std::string& fontFile);
  void DrawLabels(engine::Engine& engine, const engine::Matrix4x4& viewProj, engine::Vector3 eye);
  bool InitTrails();
  void DrawTrails(engine::Engine& engine, const engine::Matrix4x4& viewProj, engine::Vector3 eye);

  std::string error_;
  unsigned program_ = 0;
  int uModel_ = -1, uViewProj_ = -1, uNormal_ = -1, uColor_ = -1, uLightDir_ = -1,
      uLightColor_ = -1, uCamera_ = -1, uOutline_ = -1, uHullScale_ = -1;
  std::array<GpuMesh, 6> meshes_{};
  std::vector<DrawItem> opaque_, transparent_;  // reused every frame

  std::unique_ptr<ImFontAtlas> atlas_;
  ImFont* font_ = nullptr;
  unsigned textProgram_ = 0, atlasTexture_ = 0;
  StreamBuffer textBuffer_;
  int uTextViewProj_ = -1, uTextCamera_ = -1, uTextAtlas_ = -1;
  std::vector<TextVertex> textVertices_;  // reused every frame
  int labelCount_ = 0;

  unsigned trailProgram_ = 0;
  StreamBuffer trailBuffer_;
  int uTrailViewProj_ = -1;
  std::vector<TrailVertex> trailVertices_;  // reused every frame
};

}  // namespace cuberun

#pragma once
// Draws the 3D world of the current engine with OpenGL 3.3 core: every active mesh
// renderer as its primitive shape, lit by one directional light, in its material's
// "_Color", with an outline hull in "_OtlColor" where the material has one, from the
// scene's main camera. Named models are drawn as their bounding cube until real models
// exist. Needs a current GL context (GLEW initialised) for its whole life.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Render/Mesh.h"

namespace engine {
class Engine;
class Material;
class Transform;
}  // namespace engine

namespace cuberun {

class GlRenderer {
 public:
  GlRenderer() = default;
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles the shader and uploads the shapes; false with `error()` when GL refuses.
  bool Init();
  const std::string& error() const { return error_; }

  // Clears to the camera's background and draws the world into a framebuffer of that
  // size. Answers the number of objects drawn.
  int Draw(engine::Engine& engine, int framebufferWidth, int framebufferHeight);

 private:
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

  std::string error_;
  unsigned program_ = 0;
  int uModel_ = -1, uViewProj_ = -1, uNormal_ = -1, uColor_ = -1, uLightDir_ = -1,
      uLightColor_ = -1, uCamera_ = -1, uOutline_ = -1, uHullScale_ = -1;
  std::array<GpuMesh, 6> meshes_{};
  std::vector<DrawItem> opaque_, transparent_;  // reused every frame
};

}  // namespace cuberun

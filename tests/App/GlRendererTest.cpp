// The world as the window draws it: a lit cube in its material colour with its outline
// rim, where the camera sees it. Needs an X display; without one the test runs itself
// again under xvfb-run.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "App/cuberun/GlRenderer.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Screen.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"

namespace cuberun {
namespace {

constexpr int kSize = 200;

struct Pixel {
  int r, g, b;
};

// A hidden window with a GL 3.3 core context for the test's lifetime.
class GlWindow {
 public:
  GlWindow() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("test", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    if (context_) {
      glewExperimental = GL_TRUE;
      glewInit();
      while (glGetError() != GL_NO_ERROR) {
      }
    }
  }
  ~GlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  bool ok() const { return context_ != nullptr; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

Pixel At(const std::vector<unsigned char>& rgba, int x, int y) {  // origin bottom left
  const unsigned char* p = rgba.data() + (static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4;
  return {p[0], p[1], p[2]};
}

TEST(GlRendererTest, DrawsTheCubeInItsColourWithItsOutlineOverTheBackground) {
  if (!std::getenv("DISPLAY")) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no display and no xvfb-run";
    const std::string self = "/proc/" + std::to_string(::getpid()) + "/exe";
    const std::string command = "xvfb-run -a -s '-screen 0 640x480x24' " + self +
                                " --gtest_filter=GlRendererTest.* >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "the run under xvfb-run failed; run it with a DISPLAY to see why";
    return;
  }
  GlWindow gl;
  ASSERT_TRUE(gl.ok()) << SDL_GetError();

  engine::HeadlessDriver driver;
  engine::Screen::SetSize(kSize, kSize);
  engine::GameObject* cam = engine::GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->backgroundColor = engine::Color(0.f, 0.f, 1.f, 1.f);
  cam->transform().SetPosition({0.f, 0.f, -10.f});  // looking along +z at the origin

  engine::GameObject* cube = engine::GameObject::Create("Cube");
  auto* renderer = cube->AddComponent<engine::MeshRenderer>(engine::Mesh::Primitive(engine::PrimitiveType::Cube));
  auto material = engine::Material::Create("Red");
  material->SetColor(engine::Color(1.f, 0.f, 0.f, 1.f));
  material->SetColor(engine::Material::kOutlineColor, engine::Color(0.f, 1.f, 0.f, 1.f));
  renderer->SetSharedMaterial(material);
  cube->transform().SetLocalScale({3.f, 3.f, 3.f});
  driver.Step();

  GlRenderer glRenderer;
  ASSERT_TRUE(glRenderer.Init()) << glRenderer.error();
  EXPECT_EQ(glRenderer.Draw(driver.engine(), kSize, kSize), 1);
  std::vector<unsigned char> rgba(kSize * kSize * 4);
  glFinish();
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  const Pixel centre = At(rgba, kSize / 2, kSize / 2);
  EXPECT_GT(centre.r, 80);
  EXPECT_LT(centre.g, 20);
  EXPECT_LT(centre.b, 20);
  const Pixel corner = At(rgba, 2, 2);
  EXPECT_EQ(corner.r, 0);
  EXPECT_EQ(corner.b, 255);

  // The face at z = -1.5 lies 8.5 in front of the camera: its half-width 1.5 projects
  // to about 1.5 / 8.5 / tan(30°) of the half-screen; the rim sits just outside it.
  const float half = 1.5f / 8.5f / 0.57735f * (kSize / 2.f);
  const Pixel rim = At(rgba, kSize / 2 + static_cast<int>(half) + 2, kSize / 2);
  EXPECT_GT(rim.g, 150) << rim.r << " " << rim.g << " " << rim.b;
  EXPECT_LT(rim.b, 100);
}

}  // namespace
}  // namespace cuberun

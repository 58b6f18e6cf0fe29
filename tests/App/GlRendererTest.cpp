// The world as the window draws it: lit boxes in their material colour with their outline
// rim, numbers on their faces that only show where the box lets them be seen, and nothing
// drawn outside the game's picture. Without a display the tests draw through SDL's
// offscreen driver (EGL); where that gives no GL context, each runs itself again on a
// virtual X server. With CUBERUN_TEST_SHOTS set to a folder, the numbered-cubes scene is saved
// there as a PNG to look at.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "App/cuberun/GlRenderer.h"
#include "App/cuberun/Screenshot.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Screen.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/TextMesh.h"
#include "Engine/Render/TrailRenderer.h"
#include "tests/App/VirtualDisplay.h"

namespace cuberun {
namespace {

namespace testing_support = cuberun::testing;

struct Pixel {
  int r, g, b;
};

bool HaveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// A hidden window with a GL 3.3 core context for the test's lifetime.
class GlWindow {
 public:
  GlWindow(int width, int height) {
    // A hint, not the environment: the cuberun runs of other tests must not inherit it.
    if (!HaveDisplay()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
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

// Runs the current test again, alone, on a virtual X server; its outcome is this test's.
void RunOnVirtualDisplay() {
  if (!testing_support::VirtualDisplay::Installed()) {
    ADD_FAILURE() << "no GL without a display, and no Xvfb";
    return;
  }
  testing_support::VirtualDisplay display("1024x1024x24");
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string self = "/proc/" + std::to_string(::getpid()) + "/exe";
  const std::string command = "DISPLAY=" + display.name() + " " + self + " --gtest_filter=" +
                              info->test_suite_name() + "." + info->name() + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << "the run on a virtual display failed; run it with a DISPLAY to see why";
}

// Which way a label on a unit box's face lies: its local -z (the side it reads from)
// along the face's outward normal.
struct Face {
  const char* name;
  engine::Vector3 position;
  engine::Vector3 euler;
};
constexpr Face kFaces[] = {
    {"front", {0.f, 0.f, -0.5f}, {0.f, 0.f, 0.f}},  {"back", {0.f, 0.f, 0.5f}, {0.f, 180.f, 0.f}},
    {"right", {0.5f, 0.f, 0.f}, {0.f, -90.f, 0.f}}, {"left", {-0.5f, 0.f, 0.f}, {0.f, 90.f, 0.f}},
    {"top", {0.f, 0.5f, 0.f}, {90.f, 0.f, 0.f}},    {"bottom", {0.f, -0.5f, 0.f}, {-90.f, 0.f, 0.f}},
};

class GlRendererTest : public ::testing::Test {
 protected:
  // The picture's size; the camera sits 10 units in front of the origin looking along +z.
  // False when the test cannot draw here (it has then been run elsewhere, or has failed).
  bool Open(int width, int height) {
    width_ = width;
    height_ = height;
    window_ = std::make_unique<GlWindow>(width, height);
    if (!window_->ok()) {
      const std::string why = SDL_GetError();
      window_.reset();
      if (HaveDisplay()) ADD_FAILURE() << "no GL context: " << why;
      else RunOnVirtualDisplay();
      return false;
    }
    if (!renderer_.Init()) {
      ADD_FAILURE() << renderer_.error();
      return false;
    }
    engine::Screen::SetSize(width, height);
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    camera_ = cam->AddComponent<engine::Camera>();
    camera_->backgroundColor = engine::Color(0.f, 0.f, 1.f, 1.f);
    cam->transform().SetPosition({0.f, 0.f, -10.f});
    return true;
  }

  static engine::GameObject* Box(engine::Vector3 position, float size, engine::Color color,
                                 engine::Color outline = {0.f, 0.f, 0.f, 0.f}) {
    engine::GameObject* box = engine::GameObject::Create("Box");
    auto* renderer = box->AddComponent<engine::MeshRenderer>(engine::Mesh::Primitive(engine::PrimitiveType::Cube));
    auto material = engine::Material::Create("Box");
    material->SetColor(color);
    if (outline.a > 0.f) material->SetColor(engine::Material::kOutlineColor, outline);
    renderer->SetSharedMaterial(material);
    box->transform().SetPosition(position);
    box->transform().SetLocalScale({size, size, size});
    return box;
  }

  // A label lying on one face of `box` (or, without a box, at that pose in the world).
  static engine::TextMesh* Label(engine::GameObject* box, const Face& face, const std::string& text,
                                 engine::Color color) {
    engine::GameObject* go = engine::GameObject::Create(std::string("Label ") + face.name,
                                                        box ? &box->transform() : nullptr);
    go->transform().SetLocalPosition(face.position);
    go->transform().SetLocalEulerAngles(face.euler);
    auto* label = go->AddComponent<engine::TextMesh>(text);
    label->faceCamera = false;
    label->color = color;
    label->fontSize = 5;  // half a unit high: half the face
    return label;
  }

  // Draws one frame into `target` (the whole picture when empty) and reads it back.
  void Render(PixelRect target = {}) {
    driver_.Step();
    if (target.width == 0) target = {0, 0, width_, height_};
    drawn_ = renderer_.Draw(driver_.engine(), target);
    rgba_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data());
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  Pixel At(int x, int y) const {  // origin bottom left
    const unsigned char* p =
        rgba_.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    return {p[0], p[1], p[2]};
  }

  // Pixels in the rectangle [x0, x1) x [y0, y1) that `match`.
  int Count(int x0, int y0, int x1, int y1, const std::function<bool(Pixel)>& match) const {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x) n += match(At(x, y)) ? 1 : 0;
    return n;
  }

  static bool Green(Pixel p) { return p.g > 150 && p.r < 100 && p.b < 100; }

  void SaveShot(const std::string& name) const {
    if (const char* folder = std::getenv("CUBERUN_TEST_SHOTS"))
      Screenshot::WritePng(std::filesystem::path(folder) / name, width_, height_, rgba_);
  }

  engine::HeadlessDriver driver_;
  std::unique_ptr<GlWindow> window_;
  GlRenderer renderer_;
  engine::Camera* camera_ = nullptr;
  int width_ = 0, height_ = 0, drawn_ = 0;
  std::vector<unsigned char> rgba_;
};

TEST_F(GlRendererTest, DrawsTheCubeInItsColourWithItsOutlineOverTheBackground) {
  constexpr int kSize = 200;
  if (!Open(kSize, kSize)) return;
  Box({0.f, 0.f, 0.f}, 3.f, {1.f, 0.f, 0.f, 1.f}, {0.f, 1.f, 0.f, 1.f});
  Render();
  EXPECT_EQ(drawn_, 1);

  const Pixel centre = At(kSize / 2, kSize / 2);
  EXPECT_GT(centre.r, 80);
  EXPECT_LT(centre.g, 20);
  EXPECT_LT(centre.b, 20);
  const Pixel corner = At(2, 2);
  EXPECT_EQ(corner.r, 0);
  EXPECT_EQ(corner.b, 255);

  // The face at z = -1.5 lies 8.5 in front of the camera: its half-width 1.5 projects
  // to about 1.5 / 8.5 / tan(30°) of the half-screen; the rim sits just outside it.
  const float half = 1.5f / 8.5f / 0.57735f * (kSize / 2.f);
  const Pixel rim = At(kSize / 2 + static_cast<int>(half) + 2, kSize / 2);
  EXPECT_GT(rim.g, 150) << rim.r << " " << rim.g << " " << rim.b;
  EXPECT_LT(rim.b, 100);
}

// A 3-unit box at the origin, seen face on: its front face covers about x, y 65..135.
TEST_F(GlRendererTest, ANumberShowsOnlyWhereItsBoxLetsItBeSeen) {
  if (!Open(200, 200)) return;
  struct Case {
    const char* what;
    bool withBox;
    Face pose;
    bool visible;
  };
  const Case cases[] = {
      {"on the face towards the camera", true, kFaces[0], true},
      {"on the far face, reading outwards", true, kFaces[1], false},
      {"on the far face, turned to the camera: behind the box", true, {"far", {0.f, 0.f, 0.5f}, {}}, false},
      {"on a side face, seen edge on", true, kFaces[2], false},
      {"alone, turned to the camera", false, {"alone", {0.f, 0.f, 0.f}, {}}, true},
      {"alone, turned away (it would read mirrored)", false, {"away", {0.f, 0.f, 0.f}, {0.f, 180.f, 0.f}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::GameObject* box = c.withBox ? Box({0.f, 0.f, 0.f}, 3.f, {1.f, 0.f, 0.f, 1.f}) : nullptr;
    engine::TextMesh* label = Label(box, c.pose, "8", {0.f, 1.f, 0.f, 1.f});
    if (!box) label->transform().SetLocalScale({3.f, 3.f, 3.f});
    Render();
    const int green = Count(0, 0, 200, 200, Green);
    if (c.visible) {
      EXPECT_GT(green, 60);
      EXPECT_EQ(Count(0, 0, 200, 200, Green), Count(75, 60, 125, 140, Green));  // about the centre
    } else {
      EXPECT_EQ(green, 0);
    }
    EXPECT_EQ(renderer_.labelCount(), 1);
    engine::DestroyImmediate(box ? box : &label->gameObject());
  }
}

// "L" on the front face: its stem on the left from top to bottom, its foot along the
// bottom; about as high as the line's capitals, centred on the face.
TEST_F(GlRendererTest, ALabelReadsUprightUnmirroredAndAtItsSize) {
  if (!Open(200, 200)) return;
  engine::GameObject* box = Box({0.f, 0.f, 0.f}, 3.f, {1.f, 0.f, 0.f, 1.f});
  Label(box, kFaces[0], "L", {0.f, 1.f, 0.f, 1.f});
  Render();

  int minX = 200, maxX = -1, minY = 200, maxY = -1;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (!Green(At(x, y))) continue;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  ASSERT_GE(maxX, 0) << "no label drawn";
  // The line is 0.5 of the box's 3 units = 1.5 units high, 8.5 units away: about 30 pixels;
  // a capital takes about two thirds of it.
  const int height = maxY - minY + 1;
  EXPECT_GT(height, 15);
  EXPECT_LT(height, 26);
  EXPECT_NEAR((minX + maxX) / 2.f, 100.f, 12.f);
  EXPECT_NEAR((minY + maxY) / 2.f, 100.f, 12.f);

  const int midX = (minX + maxX) / 2, midY = (minY + maxY) / 2;
  const int topLeft = Count(minX, midY + 2, midX, maxY + 1, Green);
  const int topRight = Count(midX + 2, midY + 2, maxX + 1, maxY + 1, Green);
  const int bottomRight = Count(midX + 2, minY, maxX + 1, midY - 2, Green);
  EXPECT_GT(topLeft, 20);   // the stem
  EXPECT_EQ(topRight, 0);   // nothing: a mirrored or upside-down L has ink here
  EXPECT_GT(bottomRight, 10);  // the foot
}

TEST(GlRendererTrailTest, TheRibbonRunsFromTheOldestPointToTheObjectFacingTheEye) {
  engine::HeadlessDriver driver;
  engine::GameObject* bullet = engine::GameObject::Create("Bullet");
  auto* trail = bullet->AddComponent<engine::TrailRenderer>();
  trail->time = 10.f;
  trail->minVertexDistance = 1.5f;
  trail->startWidth = 0.4f;
  trail->endWidth = 0.f;
  // Laid at -2, 0 and 2; the object then stops at 2.5, too near the last point for a new one.
  for (const float x : {-2.f, -1.f, 0.f, 1.f, 2.f, 2.5f}) {
    bullet->transform().SetPosition({x, 0.f, 0.f});
    driver.Step();
  }
  ASSERT_EQ(trail->positionCount(), 3);
  std::vector<GlRenderer::TrailVertex> ribbon;
  EXPECT_EQ(GlRenderer::AppendTrail(*trail, {0.f, 0.f, -10.f}, ribbon), 3);
  ASSERT_EQ(ribbon.size(), 3u * 6u);
  float minX = 1e9f, maxX = -1e9f, maxY = 0.f;
  for (const auto& v : ribbon) {
    minX = std::min(minX, v.position[0]);
    maxX = std::max(maxX, v.position[0]);
    maxY = std::max(maxY, std::abs(v.position[1]));
    EXPECT_FLOAT_EQ(v.position[2], 0.f) << "broadside to an eye straight ahead";
  }
  EXPECT_FLOAT_EQ(minX, -2.f);
  EXPECT_FLOAT_EQ(maxX, 2.5f);
  EXPECT_NEAR(maxY, 0.2f, 1e-5f) << "half the width at the object, none at the old end";
  EXPECT_FLOAT_EQ(std::abs(ribbon.front().position[1]), 0.f);

  trail->Clear();
  ribbon.clear();
  EXPECT_EQ(GlRenderer::AppendTrail(*trail, {0.f, 0.f, -10.f}, ribbon), 0);
  EXPECT_TRUE(ribbon.empty());
}

// A 3-unit box at the origin covers about x, y 65..135; a green streak runs across the
// picture at y = 0, in front of the box or behind it.
TEST_F(GlRendererTest, ATrailShowsOverWhatLiesBehindItAndBehindWhatLiesBeforeIt) {
  if (!Open(200, 200)) return;
  struct Case {
    const char* what;
    float z;
    bool overTheBox;
  };
  for (const Case& c : {Case{"in front of the box", -3.f, true}, Case{"behind the box", 3.f, false}}) {
    SCOPED_TRACE(c.what);
    engine::GameObject* box = Box({0.f, 0.f, 0.f}, 3.f, {1.f, 0.f, 0.f, 1.f});
    engine::GameObject* bullet = engine::GameObject::Create("Bullet");
    auto* trail = bullet->AddComponent<engine::TrailRenderer>();
    trail->time = 10.f;
    trail->startWidth = trail->endWidth = 0.3f;
    trail->startColor = trail->endColor = engine::Color(0.f, 1.f, 0.f, 1.f);
    for (const float x : {-8.f, 0.f, 8.f}) {
      bullet->transform().SetPosition({x, 0.f, c.z});
      driver_.Step();
    }
    Render();
    EXPECT_GT(Count(0, 90, 40, 110, Green), 20) << "beside the box";
    const int onBox = Count(80, 90, 120, 110, Green);
    if (c.overTheBox) {
      EXPECT_GT(onBox, 20);
    } else {
      EXPECT_EQ(onBox, 0);
    }
    engine::DestroyImmediate(box);
    engine::DestroyImmediate(bullet);
  }
}

TEST_F(GlRendererTest, DrawsNothingOutsideItsTarget) {
  if (!Open(200, 200)) return;
  Box({0.f, 0.f, 0.f}, 30.f, {1.f, 0.f, 0.f, 1.f});  // fills every picture
  glClearColor(0.f, 1.f, 0.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
  // A pillarbox: the picture is the middle 90 columns.
  Render({55, 0, 90, 200});
  EXPECT_EQ(Count(0, 0, 55, 200, Green), 55 * 200);
  EXPECT_EQ(Count(145, 0, 200, 200, Green), 55 * 200);
  EXPECT_EQ(Count(55, 0, 145, 200, [](Pixel p) { return p.r > 80 && p.g < 20; }), 90 * 200);
}

// The merge field as the game shows it: numbered cubes seen from above and in front, each
// number readable on the top and front faces that the camera sees.
TEST_F(GlRendererTest, NumberedCubesShowTheirNumbersOnTheFacesInView) {
  if (!Open(270, 480)) return;
  camera_->transform().SetPosition({0.f, 9.f, -7.f});
  camera_->transform().SetEulerAngles({50.f, 0.f, 0.f});
  camera_->backgroundColor = engine::Color(0.55f, 0.75f, 0.95f, 1.f);
  struct Cube {
    engine::Vector3 at;
    engine::Color color;
    const char* number;
  };
  const Cube cubes[] = {
      {{-1.6f, 0.5f, 0.f}, {0.95f, 0.3f, 0.3f, 1.f}, "2"},   {{0.f, 0.5f, 0.f}, {0.3f, 0.6f, 0.95f, 1.f}, "16"},
      {{1.6f, 0.5f, 0.f}, {0.95f, 0.8f, 0.2f, 1.f}, "128"},  {{-0.8f, 0.5f, 2.f}, {0.4f, 0.8f, 0.4f, 1.f}, "1K"},
      {{0.8f, 0.5f, 2.f}, {0.7f, 0.4f, 0.9f, 1.f}, "64"},
  };
  std::vector<engine::Vector3> topCentres;
  for (const Cube& c : cubes) {
    engine::GameObject* box = Box(c.at, 1.2f, c.color, {0.1f, 0.1f, 0.15f, 1.f});
    for (const Face& face : kFaces) Label(box, face, c.number, engine::Color::white);
    topCentres.push_back(c.at + engine::Vector3{0.f, 0.6f, 0.f});
  }
  Render();
  SaveShot("numbered-cubes.png");
  EXPECT_EQ(renderer_.labelCount(), 30);
  const auto white = [](Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  for (const engine::Vector3& centre : topCentres) {
    const engine::Vector3 s = camera_->WorldToScreenPoint(centre);
    const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    EXPECT_GT(Count(x - 15, y - 10, x + 15, y + 10, white), 12) << "top face at " << x << ", " << y;
  }
}

}  // namespace
}  // namespace cuberun

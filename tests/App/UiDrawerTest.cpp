// The window's UI and effect drawing, read back from Dear ImGui's draw list (no GL
// needed): screen canvases scaled to the window, image fill, dimmed controls, 3D labels at
// their projected position, particle bursts, all placed at the game picture's corner.
#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "App/cuberun/EffectDrawer.h"
#include "App/cuberun/UiDrawer.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Screen.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/TextMesh.h"
#include "Engine/UI/UI.h"

namespace cuberun {
namespace {

struct Box {
  float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
  int count = 0;
  float centreX() const { return (minX + maxX) * 0.5f; }
  float centreY() const { return (minY + maxY) * 0.5f; }
  void Add(ImVec2 p) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
    ++count;
  }
};

class UiDrawerTest : public ::testing::Test {
 protected:
  UiDrawerTest() {
    engine::Screen::SetSize(540, 960);  // half the reference resolution: canvas scale 0.5
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(540.f, 960.f);
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~UiDrawerTest() override { ImGui::DestroyContext(); }

  // Draws one frame and answers the box of the vertices drawn in exactly `colour`.
  Box Draw(ImU32 colour, const ScreenPlacement& placement = {}) {
    driver.Step();
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    UiDrawer(nullptr).Draw(driver.engine(), *list, placement);
    Box box;
    for (const ImDrawVert& v : list->VtxBuffer) {
      if (v.col != colour) continue;
      box.Add(v.pos);
    }
    ImGui::EndFrame();
    return box;
  }

  // The main camera 10 units in front of the origin, looking at it.
  static void CreateMainCamera() {
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>();
    cam->transform().SetPosition({0.f, 0.f, -10.f});
  }

  engine::HeadlessDriver driver;
};

TEST_F(UiDrawerTest, FilledImageCoversItsShareOfItsScaledRectangle) {
  struct Case {
    engine::Image::FillMethod method;
    int origin;
    float fill;
    Box expected;  // ImGui coordinates, y down
  };
  // A 400 x 200 box, its bottom-left corner 100, 100 canvas units from the canvas' bottom
  // left: on the 540 x 960 window it spans x 50..250, y 810..910.
  const Case cases[] = {
      {engine::Image::FillMethod::Horizontal, 0, 1.f, {50, 810, 250, 910}},
      {engine::Image::FillMethod::Horizontal, 0, 0.25f, {50, 810, 100, 910}},
      {engine::Image::FillMethod::Horizontal, 1, 0.25f, {200, 810, 250, 910}},
      {engine::Image::FillMethod::Vertical, 0, 0.5f, {50, 860, 250, 910}},
      {engine::Image::FillMethod::Vertical, 1, 0.5f, {50, 810, 250, 860}},
  };
  engine::Canvas* canvas = engine::UI::CreateCanvas("Canvas");
  engine::Image* image = engine::UI::CreateImage(
      canvas->transform(), "Bar", {}, engine::RectLayout::At({0.f, 0.f}, {300.f, 200.f}, {400.f, 200.f}));
  image->color = engine::Color(1.f, 0.f, 0.f, 1.f);
  image->type = engine::Image::Type::Filled;
  for (const Case& c : cases) {
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->SetFillAmount(c.fill);
    const Box b = Draw(IM_COL32(255, 0, 0, 255));
    ASSERT_GT(b.count, 0) << c.fill;
    EXPECT_NEAR(b.minX, c.expected.minX, 1.f) << c.fill;
    EXPECT_NEAR(b.minY, c.expected.minY, 1.f) << c.fill;
    EXPECT_NEAR(b.maxX, c.expected.maxX, 1.f) << c.fill;
    EXPECT_NEAR(b.maxY, c.expected.maxY, 1.f) << c.fill;
  }
  image->SetFillAmount(0.f);
  EXPECT_EQ(Draw(IM_COL32(255, 0, 0, 255)).count, 0);
  image->SetFillAmount(1.f);
  image->gameObject().SetActive(false);
  EXPECT_EQ(Draw(IM_COL32(255, 0, 0, 255)).count, 0);
}

// The game's picture may sit inside bars and on a HiDPI window: the whole screen moves to
// the picture's corner and scales with it.
TEST_F(UiDrawerTest, TheScreenIsDrawnAtThePicturesPlacement) {
  engine::Canvas* canvas = engine::UI::CreateCanvas("Canvas");
  engine::Image* image = engine::UI::CreateImage(
      canvas->transform(), "Bar", {}, engine::RectLayout::At({0.f, 0.f}, {300.f, 200.f}, {400.f, 200.f}));
  image->color = engine::Color(1.f, 0.f, 0.f, 1.f);
  const struct {
    ScreenPlacement placement;
    Box expected;
  } cases[] = {
      {{}, {50, 810, 250, 910}},
      {{230.f, 0.f, 1.f}, {280, 810, 480, 910}},  // side bars of 230 points
      {{0.f, 60.f, 0.5f}, {25, 465, 125, 515}},   // HiDPI, bars above and below
  };
  for (const auto& c : cases) {
    const Box b = Draw(IM_COL32(255, 0, 0, 255), c.placement);
    ASSERT_GT(b.count, 0);
    EXPECT_NEAR(b.minX, c.expected.minX, 1.f) << c.placement.left;
    EXPECT_NEAR(b.minY, c.expected.minY, 1.f) << c.placement.top;
    EXPECT_NEAR(b.maxX, c.expected.maxX, 1.f) << c.placement.left;
    EXPECT_NEAR(b.maxY, c.expected.maxY, 1.f) << c.placement.top;
  }
}

TEST_F(UiDrawerTest, ControlsThatAreNotInteractableAreDimmed) {
  engine::Canvas* canvas = engine::UI::CreateCanvas("Canvas");
  engine::Button* button = engine::UI::CreateButton(canvas->transform(), "Play", "PLAY");
  auto* image = button->gameObject().GetComponent<engine::Image>();
  ASSERT_NE(image, nullptr);
  image->color = engine::Color::white;
  const ImU32 white = IM_COL32(255, 255, 255, 255);
  const engine::Color d = UiDrawer::Dimmed(engine::Color::white);
  const ImU32 dimmed = IM_COL32(static_cast<int>(std::lround(d.r * 255)), static_cast<int>(std::lround(d.g * 255)),
                                static_cast<int>(std::lround(d.b * 255)), static_cast<int>(std::lround(d.a * 255)));
  EXPECT_GT(Draw(white).count, 0);
  EXPECT_EQ(Draw(dimmed).count, 0);
  button->interactable = false;
  EXPECT_EQ(Draw(white).count, 0);
  EXPECT_GT(Draw(dimmed).count, 0);
}

TEST_F(UiDrawerTest, WorldLabelsSitAtTheirProjectedPoint) {
  CreateMainCamera();
  engine::GameObject* label = engine::GameObject::Create("Label");
  auto* text = label->AddComponent<engine::TextMesh>("64");
  text->color = engine::Color(0.f, 1.f, 0.f, 1.f);
  const ImU32 green = IM_COL32(0, 255, 0, 255);

  Box b = Draw(green);
  ASSERT_GT(b.count, 0);
  EXPECT_NEAR(b.centreX(), 270.f, 3.f);  // the screen's centre
  EXPECT_NEAR(b.centreY(), 480.f, 3.f);

  label->transform().SetPosition({0.f, 2.f, 0.f});  // higher in the world: higher on screen
  b = Draw(green);
  EXPECT_LT(b.centreY(), 440.f);

  label->transform().SetPosition({0.f, 0.f, -20.f});  // behind the camera: not drawn
  EXPECT_EQ(Draw(green).count, 0);

  // A number lying on a box's face is the world renderer's (depth tested), not drawn on top.
  label->transform().SetPosition({0.f, 0.f, 0.f});
  text->faceCamera = false;
  EXPECT_EQ(Draw(green).count, 0);
}

TEST_F(UiDrawerTest, ParticleBurstFliesOutOfItsOriginAndEndsWithItsLifetime) {
  CreateMainCamera();
  engine::GameObject* fx = engine::GameObject::Create("Burst");
  auto* particles = fx->AddComponent<engine::ParticleSystem>();
  particles->burstCount = 20;
  particles->emissionRate = 0.f;
  particles->startLifetime = 0.5f;
  particles->duration = 0.1f;
  particles->startColor = engine::Color(0.f, 0.f, 1.f, 1.f);
  particles->startSpeed = 4.f;
  particles->Play();

  // The colour fades with age, so look for any blue dot.
  auto blueBox = [&] {
    driver.Step();
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    EffectDrawer().Draw(driver.engine(), *engine::Camera::main(), *list, {});
    Box box;
    for (const ImDrawVert& v : list->VtxBuffer) {
      if ((v.col & IM_COL32(255, 255, 0, 0)) != 0 || (v.col >> IM_COL32_A_SHIFT) == 0) continue;
      box.Add(v.pos);
    }
    ImGui::EndFrame();
    return box;
  };
  const Box early = blueBox();
  ASSERT_GT(early.count, 0);
  EXPECT_NEAR(early.centreX(), 270.f, 20.f);
  EXPECT_NEAR(early.centreY(), 480.f, 20.f);
  driver.RunSeconds(0.2f);
  const Box later = blueBox();
  ASSERT_GT(later.count, 0);
  EXPECT_GT(later.maxX - later.minX, early.maxX - early.minX);  // spread out
  driver.RunSeconds(1.f);
  EXPECT_EQ(blueBox().count, 0);
}

}  // namespace
}  // namespace cuberun

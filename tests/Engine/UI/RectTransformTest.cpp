// Rectangles on canvases: anchoring, scaling with the screen, and agreement with the
// Transform that code moves UI by.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Screen.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/UI/UI.h"
#include "Engine/UI/UITweens.h"

namespace engine {
namespace {

// Checks where UI rectangles land, in canvas units and in screen pixels. The fixture starts a
// headless engine and a screen canvas for each of its tests; a test then builds elements under
// that canvas, changes the screen, the Transform or the time, and compares the resulting
// rectangles through one tolerance helper. Layout and Transform are two views of one placement, so
// several tests write through one and read through the other. Tweens move only when the driver
// runs, so those checks depend on the simulated seconds run before them.
void ExpectRect(const Rect& r, const Rect& want, float tol = 1e-3f) {
  EXPECT_NEAR(r.x, want.x, tol);
  EXPECT_NEAR(r.y, want.y, tol);
  EXPECT_NEAR(r.width, want.width, tol);
  EXPECT_NEAR(r.height, want.height, tol);
}

class RectTransformTest : public ::testing::Test {
 protected:
  // Members initialise in declaration order, so the driver must stay above the canvas: the engine
  // has to exist before CreateCanvas runs.
  HeadlessDriver driver;
  Canvas* canvas = UI::CreateCanvas("Canvas");
};

TEST_F(RectTransformTest, AnchoringGivesTheCanvasRectangle) {
  struct Case {
    const char* name;
    RectLayout layout;
    Rect expected;  // canvas units, origin bottom left of the 1080x1920 canvas
  };
  auto layout = [](Vector2 amin, Vector2 amax, Vector2 pos, Vector2 size, Vector2 pivot) {
    RectLayout l;
    l.anchorMin = amin;
    l.anchorMax = amax;
    l.anchoredPosition = pos;
    l.sizeDelta = size;
    l.pivot = pivot;
    return l;
  };
  // The pivot lands at the anchor point plus the position, and the size is the anchor span plus
  // sizeDelta. Bottom-right: the anchor (1080, 0) plus (-100, 100) puts the pivot at (980, 100),
  // and half of 200 back gives (880, 0). Top bar: the width is 1080 - 40 = 1040, centred on x =
  // 540, so it starts at 20.
  const Case cases[] = {
      {"centred box", RectLayout::Centered({200.f, 100.f}), {440.f, 910.f, 200.f, 100.f}},
      {"stretch", RectLayout::Stretch(), {0.f, 0.f, 1080.f, 1920.f}},
      {"stretch inset", RectLayout::Stretch(40.f), {40.f, 40.f, 1000.f, 1840.f}},
      {"top-left corner, pivot top-left",
       layout({0.f, 1.f}, {0.f, 1.f}, {20.f, -30.f}, {300.f, 100.f}, {0.f, 1.f}),
       {20.f, 1790.f, 300.f, 100.f}},
      {"bottom-right, centred pivot",
       layout({1.f, 0.f}, {1.f, 0.f}, {-100.f, 100.f}, {200.f, 200.f}, {0.5f, 0.5f}),
       {880.f, 0.f, 200.f, 200.f}},
      {"top bar stretched horizontally",
       layout({0.f, 1.f}, {1.f, 1.f}, {0.f, 0.f}, {-40.f, 150.f}, {0.5f, 1.f}),
       {20.f, 1770.f, 1040.f, 150.f}},
      {"left half with pivot right",
       layout({0.f, 0.f}, {0.5f, 1.f}, {10.f, 0.f}, {0.f, 0.f}, {1.f, 0.5f}),
       {10.f, 0.f, 540.f, 1920.f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform* rt = UI::CreateRect(canvas->transform(), c.name, c.layout);
    ExpectRect(rt->GetCanvasRect(), c.expected);
    ExpectRect(rt->GetScreenRect(), c.expected);  // scale 1 at the reference resolution
  }
}

TEST_F(RectTransformTest, ChildrenAnchorToTheirParentRectangle) {
  RectTransform* panel = UI::CreateRect(canvas->transform(), "Panel",
                                        RectLayout::At({0.f, 0.f}, {300.f, 400.f}, {400.f, 600.f}));
  // Panel spans x 100..500, y 100..700; a child filling its top quarter:
  RectLayout top;
  top.anchorMin = {0.f, 0.75f};
  top.anchorMax = {1.f, 1.f};
  top.sizeDelta = {0.f, 0.f};
  RectTransform* child = UI::CreateRect(panel->transform(), "Top", top);
  ExpectRect(child->GetCanvasRect(), {100.f, 550.f, 400.f, 150.f});
  EXPECT_EQ(canvas->transform().Find("Panel/Top"), &child->transform());

  // A scaled parent scales the child about the parent's pivot (pop-in animations).
  panel->transform().SetLocalScale({0.5f, 0.5f, 1.f});
  // The panel's pivot is its centre, (300, 400), and distances from it halve: x = 300 - 200 / 2 =
  // 200, y = 400 + 150 / 2 = 475.
  ExpectRect(child->GetCanvasRect(), {200.f, 475.f, 200.f, 75.f});
}

TEST_F(RectTransformTest, ScreenCanvasScalesWithTheScreen) {
  struct Case {
    int w, h;
    float match;
    float scale;
  };
  // A match of 0 follows the width ratio and 1 the height ratio, hence 2 and 1 for the same
  // 2160x1920 screen. In between the blend is geometric: ratios 1 and 2 at 0.5 give the square
  // root of 2, where a plain average would give 1.5.
  const Case cases[] = {
      {1080, 1920, 0.f, 1.f},  {540, 960, 0.f, 0.5f},  {2160, 1920, 0.f, 2.f},
      {2160, 1920, 1.f, 1.f},  {1080, 3840, 0.5f, std::sqrt(2.f)},
  };
  RectTransform* box = UI::CreateRect(canvas->transform(), "Box",
                                      RectLayout::At({1.f, 1.f}, {-50.f, -50.f}, {100.f, 100.f}));
  // One box serves every case, so its rectangle has to follow each new size and match without
  // being laid out again by hand.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
    Screen::SetSize(c.w, c.h);
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    // Anchored to the top-right corner: stays there at every size.
    const float s = c.scale;
    ExpectRect(box->GetScreenRect(),
               {static_cast<float>(c.w) - 100.f * s, static_cast<float>(c.h) - 100.f * s, 100.f * s, 100.f * s},
               1e-2f);
    // The pivot is the box's centre, 50 canvas units in from the right edge: at 540 wide and scale
    // 0.5 that is 540 - 25 = 515.
    EXPECT_NEAR(box->transform().position().x, static_cast<float>(c.w) - 50.f * s, 1e-2f);
  }
}

TEST_F(RectTransformTest, TransformPositionIsTheScreenPointOfThePivot) {
  Text* label = UI::CreateText(canvas->transform(), "Combo", "3X COMBO",
                               RectLayout::At({0.f, 0.f}, {100.f, 200.f}, {200.f, 50.f}));
  const Vector3 p = label->transform().position();
  EXPECT_NEAR(p.x, 100.f, 1e-3f);
  EXPECT_NEAR(p.y, 200.f, 1e-3f);

  // The game places UI at a screen point and animates it in screen units.
  label->transform().SetPosition({700.f, 1000.f, 0.f});
  ExpectRect(label->rectTransform()->GetScreenRect(), {600.f, 975.f, 200.f, 50.f});
  // Moving the Transform rewrites the anchored position. The two numbers agree here because the
  // anchor is the bottom-left corner and the scale is 1.
  EXPECT_NEAR(label->rectTransform()->anchoredPosition().x, 700.f, 1e-3f);
  Tweens::MoveY(label->transform(), 1120.f, 0.5f).SetEase(Ease::Linear);
  // Runs past the 0.5 second tween, so the centre is read at its end value.
  driver.RunSeconds(0.6f);
  EXPECT_NEAR(label->rectTransform()->GetScreenRect().center().y, 1120.f, 1e-2f);

  // And anchoring wins again once set.
  label->rectTransform()->SetAnchoredPosition({50.f, 60.f});
  EXPECT_NEAR(label->transform().position().x, 50.f, 1e-3f);
  EXPECT_NEAR(label->transform().position().y, 60.f, 1e-3f);
}

TEST_F(RectTransformTest, WorldCanvasBarsStayWhereTheyArePlaced) {
  Canvas* world = UI::CreateCanvas("CanvasWorld", Canvas::RenderMode::WorldSpace);
  world->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  Slider* bar = UI::CreateSlider(world->transform(), "WallBar", 0.f, 1.f, 1.f);
  bar->transform().SetPosition({5.f, 2.5f, 30.f});
  bar->SetValue(0.4f);
  // Lets whole frames pass after the placement, so a layout pass that pulled the bar back to its
  // anchors would show up below.
  driver.Step(2);
  const Vector3 p = bar->transform().position();
  EXPECT_NEAR(p.x, 5.f, 1e-4f);
  EXPECT_NEAR(p.y, 2.5f, 1e-4f);
  EXPECT_NEAR(p.z, 30.f, 1e-4f);
  // 400 canvas units wide at 0.01 world units each.
  const Rect r = bar->rectTransform()->GetCanvasRect();
  EXPECT_NEAR(r.width, 400.f, 1e-2f);
  // The fill is measured in canvas units, which the 0.01 world scale leaves alone: 0.4 of 400 is
  // 160.
  EXPECT_NEAR(bar->fillRect->GetCanvasRect().width, 160.f, 1e-2f) << "the fill shows the value";
}

TEST(ImageTest, FillAmountIsClamped) {
  const std::pair<float, float> cases[] = {
      {0.5f, 0.5f}, {-0.2f, 0.f}, {1.7f, 1.f}, {0.f, 0.f}, {1.f, 1.f}, {std::nanf(""), 0.f}};
  Image image;
  for (auto [set, want] : cases) {
    // NaN must come out as 0. It fails every ordered comparison, so a clamp made only of less-than
    // and greater-than tests would let it through.
    image.SetFillAmount(set);
    EXPECT_FLOAT_EQ(image.fillAmount(), want) << set;
  }
}

TEST_F(RectTransformTest, FadeTweensReachTheirAlphaAndKeepTheColour) {
  Text* text = UI::CreateText(canvas->transform(), "Praise", "GREAT");
  text->color = Color(0.2f, 0.4f, 0.6f, 1.f);
  Image* image = UI::CreateImage(canvas->transform(), "Icon");
  image->color.a = 0.f;
  bool done = false;
  // With its delay this fade spans 0.7 to 1.2 seconds. The checks fall at about 0.6, 0.9 and 1.4:
  // before it, inside it and after it. The middle one only bounds the alpha, so it does not depend
  // on the easing curve.
  UITweens::Fade(*text, 0.25f, 0.5f).SetDelay(0.7f).OnComplete([&] { done = true; });
  UITweens::Fade(*image, 1.f, 0.5f);

  driver.RunSeconds(0.6f);
  EXPECT_FLOAT_EQ(text->color.a, 1.f) << "still in its delay";
  EXPECT_FLOAT_EQ(image->color.a, 1.f);
  driver.RunSeconds(0.3f);
  EXPECT_LT(text->color.a, 1.f);
  EXPECT_GT(text->color.a, 0.25f);
  driver.RunSeconds(0.5f);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(text->color.a, 0.25f);
  EXPECT_FLOAT_EQ(text->color.r, 0.2f);
  EXPECT_FLOAT_EQ(text->color.b, 0.6f);

  // A fade ends silently with its target.
  UITweens::Fade(*image, 0.f, 1.f).OnComplete([&] { done = false; });
  // The flag is still true from the first fade, and this callback would set it to false. Running
  // 1.5 seconds outlasts the 1 second fade, so a completion fired after the destruction would be
  // caught.
  Destroy(&image->gameObject());
  driver.RunSeconds(1.5f);
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace engine

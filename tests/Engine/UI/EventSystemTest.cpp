// Pointer delivery through the event system: what the world sees, clicks, toggles,
// sliders and input fields, driven by queued pointer and text input over whole frames.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Input.h"
#include "Engine/Core/Screen.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/UI.h"

namespace engine {
namespace {

// World code as the game writes it: a press counts for the world only off the UI.
class WorldPressProbe : public Behaviour {
 public:
  int worldPresses = 0;
  int uiPresses = 0;
  // Counts a press in the frame in which it begins, so a tap spread over two frames counts once.
  // Asking the event system at that moment decides which of the two counters takes it.
  void Update() override {
    if (!Input::GetMouseButtonDown(0)) return;
    if (EventSystem::IsPointerOverGameObject()) {
      ++uiPresses;
    } else {
      ++worldPresses;
    }
  }
};

// Gives each test a fresh driver, one canvas and a probe in the world. The driver is a member and
// so exists before SetUp creates objects. Down, Move and Up each queue one input and run one
// frame, so their effects can be checked as soon as they return.
class EventSystemTest : public ::testing::Test {
 protected:
  HeadlessDriver driver;
  Canvas* canvas = nullptr;
  WorldPressProbe* probe = nullptr;

  void SetUp() override {
    canvas = UI::CreateCanvas("Canvas");
    probe = GameObject::Create("World")->AddComponent<WorldPressProbe>();
  }

  // Turns pixels into the fractions that the driver takes: on a 1080x1920 screen (540, 960)
  // becomes (0.5, 0.5). Values beyond the screen are not clamped, which the slider test uses for
  // its drag to x 2000.
  static Vector2 Viewport(Vector2 px) {
    return {px.x / static_cast<float>(Screen::width()), px.y / static_cast<float>(Screen::height())};
  }
  void Down(Vector2 px) {
    driver.PointerDown(Viewport(px));
    driver.Step();
  }
  void Move(Vector2 px) {
    driver.PointerMove(Viewport(px));
    driver.Step();
  }
  void Up(Vector2 px) {
    driver.PointerUp(Viewport(px));
    driver.Step();
  }
  // Press and release take one frame each; the tap within a single frame is queued by hand in a
  // later test.
  void Tap(Vector2 px) {
    Down(px);
    Up(px);
  }
  Transform& root() { return canvas->transform(); }
};

// The canvas is 1080x1920 at scale 1: a centred 320x120 button spans x 380..700, y 900..1020.
constexpr Vector2 kCentre{540.f, 960.f};
// Lies outside the centred button in both directions, so a press here reaches the world.
constexpr Vector2 kOff{100.f, 100.f};

TEST_F(EventSystemTest, PressOnButtonStaysOffTheWorldAndClicksOnce) {
  Button* button = UI::CreateButton(root(), "Play", "PLAY");
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });

  Tap(kCentre);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(probe->uiPresses, 1);
  EXPECT_EQ(probe->worldPresses, 0);

  Tap(kOff);
  // The count is still 1: a press off the button must neither click it nor repeat the earlier
  // click.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(probe->worldPresses, 1);
}

TEST_F(EventSystemTest, ClickNeedsPressAndReleaseOnTheSameButton) {
  Button* a = UI::CreateButton(root(), "A", "A", RectLayout::Centered({320.f, 120.f}, {0.f, 300.f}));
  Button* b = UI::CreateButton(root(), "B", "B", RectLayout::Centered({320.f, 120.f}, {0.f, -300.f}));
  int clicksA = 0, clicksB = 0;
  a->onClick.AddListener([&] { ++clicksA; });
  b->onClick.AddListener([&] { ++clicksB; });
  // The buttons sit 300 above and below the centre, so their middles are at y 960 + 300 = 1260 and
  // 960 - 300 = 660. At 120 high they span 1200..1320 and 600..720 and do not overlap.
  const Vector2 overA{540.f, 1260.f}, overB{540.f, 660.f};

  Down(overA);
  Move(overB);
  Up(overB);  // dragged off A onto B
  Down(kOff);
  Up(overA);  // began in the world
  EXPECT_EQ(clicksA, 0);
  EXPECT_EQ(clicksB, 0);

  Down(overA);
  EXPECT_EQ(clicksA, 0) << "a click happens on release";
  driver.Step(3);  // held for a while
  Up(overA);
  EXPECT_EQ(clicksA, 1);
}

// Each case builds its objects under a holder that fills the canvas, taps the centre and reads
// from the probe whether the press went to the UI or to the world. Several cases change the order
// in which image, rectangle and active state come about, because the result must depend on the
// final state and not on that order.
TEST_F(EventSystemTest, WhatThePointerHits) {
  struct Case {
    const char* name;
    std::function<void(Transform&)> build;
    bool overUI;
  };
  const std::vector<Case> cases = {
      {"button", [](Transform& r) { UI::CreateButton(r, "B", "B"); }, true},
      {"plain text is a hit target", [](Transform& r) { UI::CreateText(r, "T", "Hello"); }, true},
      {"image without raycast target",
       [](Transform& r) { UI::CreateImage(r, "I", "", RectLayout::Centered({300.f, 300.f}))->raycastTarget = false; },
       false},
      {"disabled image", [](Transform& r) { UI::CreateImage(r, "I", "", RectLayout::Centered({300.f, 300.f}))->SetEnabled(false); },
       false},
      {"button in an inactive panel",
       [](Transform& r) {
         Image* panel = UI::CreatePanel(r, "Panel");
         // The panel itself is no target, so a hit could come only from the button inside it.
         panel->raycastTarget = false;
         UI::CreateButton(panel->transform(), "B", "B");
         panel->gameObject().SetActive(false);
       },
       false},
      {"button elsewhere",
       [](Transform& r) { UI::CreateButton(r, "B", "B", RectLayout::At({0.f, 0.f}, {200.f, 100.f}, {100.f, 100.f})); },
       false},
      {"non-interactable button still covers the world",
       [](Transform& r) { UI::CreateButton(r, "B", "B")->interactable = false; }, true},
      {"image added after its rectangle was enabled",
       [](Transform& r) {
         // The rectangle is already active when the image joins it, so the image has to become a
         // target without the rectangle being enabled again.
         UI::CreateRect(r, "Late", RectLayout::Centered({300.f, 300.f}))->gameObject().AddComponent<Image>();
       },
       true},
      {"image added before its rectangle",
       [](Transform& r) {
         GameObject* go = GameObject::Create("Early", &r);
         // At this point the object has no rectangle yet, and the image must pick up the one added
         // on the next line.
         go->AddComponent<Image>();
         go->AddComponent<RectTransform>()->Apply(RectLayout::Centered({300.f, 300.f}));
       },
       true},
      {"button in a panel shown again",
       [](Transform& r) {
         RectTransform* panel = UI::CreateRect(r, "Panel", RectLayout::Stretch());
         // The button is created while its panel is hidden, so it must become a target when the
         // panel is shown.
         panel->gameObject().SetActive(false);
         UI::CreateButton(panel->transform(), "B", "B");
         panel->gameObject().SetActive(true);
       },
       true},
      {"image enabled again",
       [](Transform& r) {
         Image* image = UI::CreateImage(r, "I", "", RectLayout::Centered({300.f, 300.f}));
         image->SetEnabled(false);
         image->SetEnabled(true);
       },
       true},
      {"image whose rectangle was destroyed",
       [](Transform& r) {
         Image* image = UI::CreateImage(r, "I", "", RectLayout::Centered({300.f, 300.f}));
         // The image component survives, but without a rectangle it has no area that could be hit.
         DestroyImmediate(image->rectTransform());
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform* holder = UI::CreateRect(root(), "Holder", RectLayout::Stretch());
    c.build(holder->transform());
    // The probe is shared by all cases, so its counts start again from zero for each.
    probe->worldPresses = probe->uiPresses = 0;
    Tap(kCentre);
    EXPECT_EQ(probe->uiPresses, c.overUI ? 1 : 0);
    EXPECT_EQ(probe->worldPresses, c.overUI ? 0 : 1);
    // Removes the case's objects at once; anything left over would cover the centre for the
    // following cases.
    DestroyImmediate(&holder->gameObject());
  }
}

TEST_F(EventSystemTest, NonInteractableButtonIsNotClicked) {
  Button* button = UI::CreateButton(root(), "Buy", "BUY");
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  button->interactable = false;
  Tap(kCentre);
  EXPECT_EQ(clicks, 0);
  // The same button has to work again as soon as the flag is back, without being rebuilt or given
  // a new listener.
  button->interactable = true;
  Tap(kCentre);
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, RemoveAllListenersDropsEarlierHandlers) {
  Button* button = UI::CreateButton(root(), "Continue", "CONTINUE");
  std::vector<std::string> calls;
  button->onClick.AddListener([&] { calls.push_back("old1"); });
  button->onClick.AddListener([&] { calls.push_back("old2"); });
  button->onClick.RemoveAllListeners();
  // Added after the removal, so this listener must be the one that runs; the cleared event stays
  // usable.
  button->onClick.AddListener([&] { calls.push_back("new"); });
  Tap(kCentre);
  EXPECT_EQ(calls, std::vector<std::string>{"new"});
}

// The copy lies at the same place as its source. Hiding the source first makes sure that the tap
// can reach only the copy, so a source click would have to come from a listener that was copied
// along.
TEST_F(EventSystemTest, CopiedButtonStartsWithoutTheSourceListeners) {
  Button* button = UI::CreateButton(root(), "Template", "T");
  int sourceClicks = 0;
  button->onClick.AddListener([&] { ++sourceClicks; });
  button->gameObject().SetActive(false);
  Button* copy = Instantiate(button, &root());
  // The copy was made from an inactive object and is switched on explicitly before it is tapped.
  copy->gameObject().SetActive(true);
  ASSERT_NE(copy, button);
  EXPECT_EQ(copy->onClick.listenerCount(), 0);
  Tap(kCentre);
  EXPECT_EQ(sourceClicks, 0);
}

// Covers two rules of overlap: a canvas with a higher sorting order wins over a lower one, and
// among siblings on one canvas the one created later wins. Each tap must click a single button, so
// the list holds two names.
TEST_F(EventSystemTest, TopmostControlTakesThePress) {
  Canvas* over = UI::CreateCanvas("Overlay");
  over->sortingOrder = 10;
  Button* low = UI::CreateButton(root(), "Low", "L");
  Button* high = UI::CreateButton(over->transform(), "High", "H");
  Button* sibling1 = UI::CreateButton(root(), "S1", "1", RectLayout::Centered({200.f, 200.f}, {0.f, 500.f}));
  Button* sibling2 = UI::CreateButton(root(), "S2", "2", RectLayout::Centered({200.f, 200.f}, {0.f, 500.f}));
  std::vector<std::string> clicked;
  for (Button* b : {low, high, sibling1, sibling2}) {
    // The button pointer is captured by value because the loop variable is gone when the click
    // arrives.
    b->onClick.AddListener([&clicked, b] { clicked.push_back(b->gameObject().name); });
  }
  Tap(kCentre);
  // The siblings are 500 above the centre: 960 + 500 = 1460.
  Tap({540.f, 1460.f});
  EXPECT_EQ(clicked, (std::vector<std::string>{"High", "S2"}));
}

TEST_F(EventSystemTest, PanelHiddenByItsClickStillCountsAsUIThatFrame) {
  Image* panel = UI::CreatePanel(root(), "Panel");
  Button* close = UI::CreateButton(panel->transform(), "Close", "X");
  close->onClick.AddListener([panel] { panel->gameObject().SetActive(false); });
  // A quick tap: press and release arrive in the same frame.
  driver.PointerDown(Viewport(kCentre));
  driver.PointerUp(Viewport(kCentre));
  // One frame handles the press, the release and the click that hides the panel. If the probe's
  // question were answered from what is visible after the click, the press would fall through to
  // the world.
  driver.Step();
  EXPECT_FALSE(panel->gameObject().activeSelf());
  EXPECT_EQ(probe->worldPresses, 0);
}

TEST_F(EventSystemTest, TogglePressFlipsAndNotifies) {
  Toggle* toggle = UI::CreateToggle(root(), "Analytics", "Analytics", false);
  std::vector<bool> changes;
  toggle->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });

  Tap(kCentre);
  EXPECT_TRUE(toggle->isOn());
  // The check mark graphic is switched together with the state, so both are checked after each
  // tap.
  EXPECT_TRUE(toggle->graphic->enabled());
  Tap(kCentre);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(toggle->graphic->enabled());

  // Switches on silently, so the SetIsOn(true) that follows finds nothing to change. Neither call
  // may add an entry, and the list ends with the two taps alone.
  toggle->SetIsOnWithoutNotify(true);
  toggle->SetIsOn(true);  // no change
  toggle->interactable = false;
  Tap(kCentre);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  // The tap on the disabled toggle changes nothing but is still kept from the world.
  EXPECT_EQ(probe->worldPresses, 0);
}

TEST_F(EventSystemTest, SliderValueRules) {
  struct Case {
    float min, max;
    bool whole;
    float set, expected;
  };
  // Values outside the range go to the nearer end: 2 in 0..1 gives 1, and 0 in 5..10 gives 5. With
  // whole numbers 3.6 is rounded to 4, and 12 is still limited to 10.
  const Case cases[] = {
      {0.f, 1.f, false, 0.25f, 0.25f}, {0.f, 1.f, false, 2.f, 1.f},   {0.f, 1.f, false, -1.f, 0.f},
      {0.f, 10.f, true, 3.6f, 4.f},    {0.f, 10.f, true, 12.f, 10.f}, {5.f, 10.f, false, 0.f, 5.f},
  };
  Slider* slider = UI::CreateSlider(root(), "Bar");
  for (const Case& c : cases) {
    slider->minValue = c.min;
    slider->maxValue = c.max;
    slider->wholeNumbers = c.whole;
    // One slider serves all cases, so each starts from its own minimum and not from a value left
    // by the range before.
    slider->SetValueWithoutNotify(c.min);
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.expected) << c.min << ".." << c.max << " set " << c.set;
  }
}

TEST_F(EventSystemTest, SliderNotifiesOnChangeAndFollowsThePointer) {
  Slider* slider = UI::CreateSlider(root(), "Volume", 0.f, 1.f, 0.5f,
                                    RectLayout::Centered({400.f, 40.f}));  // x 340..740
  std::vector<float> values;
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  slider->SetValue(0.5f);  // unchanged: no event
  EXPECT_TRUE(values.empty());

  // The slider starts at x 340 and is 400 wide, so x 440 gives (440 - 340) / 400 = 0.25 and x 640
  // gives 0.75.
  Down({440.f, 960.f});
  EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
  Move({640.f, 960.f});
  EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
  // The pointer is far beyond the right end, yet the drag goes on and the value stops at 1.
  Move({2000.f, 960.f});
  Up({2000.f, 960.f});
  EXPECT_FLOAT_EQ(slider->value(), 1.f);
  // One event each for the press and the two moves; the release at the same place changes nothing
  // and adds none.
  ASSERT_EQ(values.size(), 3u);
  // The fill reaches the value.
  EXPECT_NEAR(slider->fillRect->anchorMax.x, 1.f, 1e-6f);
  EXPECT_EQ(probe->worldPresses, 0);
}

TEST_F(EventSystemTest, InputFieldTakesTypedTextWhileFocused) {
  InputField* field = UI::CreateInputField(root(), "Token");
  std::vector<std::string> changes, ends;
  field->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
  field->onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });

  // Text that arrives without focus is dropped, not kept: it must not show up after the field is
  // focused later.
  Input::QueueText("ignored");  // not focused yet
  driver.Step();
  EXPECT_EQ(field->text(), "");

  Tap(kCentre);
  ASSERT_TRUE(field->isFocused());
  EXPECT_EQ(EventSystem::currentSelectedGameObject(), &field->gameObject());
  Input::QueueText("abc");
  driver.Step();
  // Characters are applied in order: "abc" plus d gives "abcd", two backspaces leave "ab", and X
  // makes "abX". The whole batch of a frame gives one change event, so "abcd" never appears in the
  // list.
  Input::QueueText("d\b\bX");
  driver.Step();
  EXPECT_EQ(field->text(), "abX");
  EXPECT_EQ(field->textComponent->text, "abX");
  EXPECT_FALSE(field->placeholder->enabled());

  // A line break ends the edit and is not inserted, so the text stays "abX" and no change event
  // follows.
  Input::QueueText("\n");
  driver.Step();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(changes, (std::vector<std::string>{"abc", "abX"}));
  EXPECT_EQ(ends, std::vector<std::string>{"abX"});

  Tap(kCentre);
  Tap(kOff);  // a press elsewhere ends the edit too
  EXPECT_FALSE(field->isFocused());
  // The second edit typed nothing, but ending it still notifies, which makes two.
  EXPECT_EQ(ends.size(), 2u);
}

TEST_F(EventSystemTest, InputFieldLimitsMaskAndContentRules) {
  InputField* field = UI::CreateInputField(root(), "Field");
  struct Case {
    InputField::ContentType type;
    int limit;
    std::string typed;
    std::string text;
    std::string shown;
  };
  // A limit of 0 means no limit. The integer rule drops letters and accepts a minus only at the
  // start, so "-12a-3" becomes "-123". A password keeps its real text and shows one asterisk for
  // each character. The tab in the last case is dropped.
  const Case cases[] = {
      {InputField::ContentType::Standard, 4, "abcdef", "abcd", "abcd"},
      {InputField::ContentType::Standard, 3, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9",
       "\xC3\xA9\xC3\xA9\xC3\xA9"},  // limits count characters, not bytes
      {InputField::ContentType::Password, 0, "s3cret", "s3cret", "******"},
      {InputField::ContentType::IntegerNumber, 0, "-12a-3", "-123", "-123"},
      {InputField::ContentType::Standard, 0, "a\tb", "ab", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    field->contentType = c.type;
    field->characterLimit = c.limit;
    field->SetTextWithoutNotify("");
    field->ActivateInputField();
    // Feeds the text straight to the field instead of the input queue, so no frame has to run.
    field->ProcessTyped(c.typed);
    EXPECT_EQ(field->text(), c.text);
    EXPECT_EQ(field->displayText(), c.shown);
    EXPECT_EQ(field->textComponent->text, c.shown);
    field->DeactivateInputField();
  }
  field->characterLimit = 2;
  // The limit also holds for text set from code, so "toolong" is cut to its first two characters.
  field->SetText("toolong");
  EXPECT_EQ(field->text(), "to");
}

TEST_F(EventSystemTest, WorldCanvasIsHitThroughTheMainCamera) {
  GameObject* camObj = GameObject::Create("Main Camera");
  camObj->tag = "MainCamera";
  camObj->AddComponent<Camera>();
  Canvas* world = UI::CreateCanvas("WorldCanvas", Canvas::RenderMode::WorldSpace);
  world->transform().SetPosition({0.f, 0.f, 10.f});
  // Shrinks the button of 100 units to 1 m, so it reaches 0.5 m to each side of its middle.
  world->transform().SetLocalScale({0.01f, 0.01f, 0.01f});  // 100 units = 1 m
  Button* button = UI::CreateButton(world->transform(), "Open", "OPEN",
                                    RectLayout::Centered({100.f, 100.f}));
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });

  Tap(kCentre);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(probe->worldPresses, 0);
  // 1 m off-centre at 10 m is far outside the half-metre button.
  Camera* cam = Camera::main();
  // Lets the camera work out the pixel for a point in the button's plane, so the test does not
  // depend on the field of view.
  const Vector3 aside = cam->WorldToScreenPoint({1.f, 0.f, 10.f});
  Tap({aside.x, aside.y});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(probe->worldPresses, 1);
}

// The event system comes with the first canvas; before that, and after the scene's
// canvases are gone, the answers are the same as with an event system and no canvas.
TEST(EventSystemLazyTest, PressesReachTheWorldWithoutACanvasAndTheUIOnceOneIsCopiedIn) {
  HeadlessDriver driver;
  WorldPressProbe* probe = GameObject::Create("World")->AddComponent<WorldPressProbe>();
  GameObject* templ = GameObject::CreateTemplate("MenuTemplate");
  // The canvas is created inside a template, which must not count as a canvas in the scene: the
  // first tap still finds no event system and reaches the world.
  Canvas* canvas = UI::CreateCanvas("Menu", Canvas::RenderMode::ScreenSpace, &templ->transform());
  UI::CreateButton(canvas->transform(), "Play", "PLAY");
  int clicks = 0;
  // Already a viewport fraction, since this test has no fixture and passes it straight to the
  // driver.
  const Vector2 centre{0.5f, 0.5f};

  driver.Tap(centre);
  EXPECT_EQ(EventSystem::current(), nullptr);
  EXPECT_EQ(probe->worldPresses, 1);
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());

  GameObject* menu = Instantiate(templ);
  // The listener goes on the copy's button, because the template's own button is never shown.
  menu->GetComponentInChildren<Button>()->onClick.AddListener([&] { ++clicks; });
  driver.Tap(centre);  // the copy's first frame
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(probe->uiPresses, 1);
  ASSERT_NE(EventSystem::current(), nullptr);

  // With the copy gone, the same tap reaches the world again and raises that count from 1 to 2,
  // while the clicks stay at 1.
  DestroyImmediate(menu);
  driver.Tap(centre);
  EXPECT_EQ(probe->worldPresses, 2);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace engine

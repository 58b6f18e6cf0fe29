#include "Content/Scenes/Level/ScreenCanvasBuilder.h"

#include <gtest/gtest.h>

#include "Content/Scenes/Level/LevelSceneParts.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Screen.h"
#include "Engine/UI/RectTransform.h"

namespace {

engine::Rect CanvasRectOf(engine::GameObject& canvas, std::string_view path) {
  engine::Transform* t = canvas.transform().Find(path);
  EXPECT_NE(t, nullptr) << path;
  return t ? t->gameObject().GetComponent<engine::RectTransform>()->GetCanvasRect() : engine::Rect{};
}

struct ScreenCase {
  int width, height;
};

// The level label and the money counter each keep a half of the top bar, so however long
// their values grow ("LEVEL 100054" next to "123.5M") they shrink inside it and never meet.
TEST(ScreenCanvasBuilderTest, LevelLabelAndMoneyCounterNeverOverlapAtAnyScreenShape) {
  const ScreenCase cases[] = {{1080, 1920}, {720, 1600}, {1920, 1080}, {344, 612}};
  for (const auto& c : cases) {
    engine::HeadlessDriver driver;
    engine::Screen::SetSize(c.width, c.height);
    LevelSceneParts parts;
    ScreenCanvasBuilder::Build(parts);
    driver.Step();
    const engine::Rect level = CanvasRectOf(*parts.canvas, "LevelText");
    const engine::Rect money = CanvasRectOf(*parts.canvas, "AllMoneyUI/AllMoneyText");
    const engine::Rect screen = parts.canvas->GetComponent<engine::RectTransform>()->GetCanvasRect();
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    EXPECT_LT(level.xMax(), money.xMin());
    EXPECT_GE(level.xMin(), screen.xMin());
    EXPECT_LE(money.xMax(), screen.xMax());
    EXPECT_GT(level.width, 0.f);
    EXPECT_GT(money.width, 0.f);
  }
  engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
}

}  // namespace

// The first levels' hint lines as the player sees them: on the screen in levels 1 to 3 only,
// each gone once its action is done, and never back, in this level or a later one.
#include "Scripts/Tutorial/HintLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/UI/Text.h"
#include "Scripts/Flow/LevelManager.h"
#include "Scripts/Progress/SavedKeys.h"
#include "tests/Content/Runner/LevelOnePlay.h"

namespace {

using Hint = HintLines::Hint;

// The line on the screen now ("" when none).
std::string ShownLine() {
  const engine::GameObject* panel = GameTestDriver::FindPath("Canvas", "Hints/HintPanel");
  if (panel == nullptr || !panel->activeInHierarchy()) return "";
  const auto* text = panel->transform().Find("HintText")->gameObject().GetComponent<engine::Text>();
  return text ? text->text : "";
}

struct LevelCase {
  const char* name;
  int savedScene;
  int endless;  // the saved endless flag: the level number is then 55 and up
  bool hinted;
};

TEST(HintLinesTest, TheAimingLineShowsInTheFirstThreeLevelsOnly) {
  const std::vector<LevelCase> cases = {
      {"level 1", 1, 0, true},  {"level 2", 2, 0, true}, {"level 3", 3, 0, true},
      {"level 4", 4, 0, false}, {"an endless level on scene 2", 2, 1, false},
  };
  for (const LevelCase& c : cases) {
    GameTestDriver game;
    SavedKeys::Write(SavedKeys::LEVELID, c.savedScene);
    SavedKeys::Write(SavedKeys::isLastLevel, c.endless);
    ASSERT_EQ(game.Boot(), c.savedScene) << c.name;
    game.driver.RunSeconds(0.5f);
    EXPECT_EQ(ShownLine(), c.hinted ? HintLines::Line(Hint::Shoot) : "") << c.name;
  }
}

TEST(HintLinesTest, EachLineLeavesAfterItsActionAndNeverReturns) {
  GameTestDriver game;
  ASSERT_EQ(game.Boot(), 1);
  // Every change of the line on the screen, frame by frame.
  std::vector<std::string> shown{""};
  LevelOnePlay play(game, [&] {
    if (ShownLine() != shown.back()) shown.push_back(ShownLine());
  });
  play.Frames(0.5f);
  EXPECT_EQ(ShownLine(), HintLines::Line(Hint::Shoot));
  // The line lies over the field without taking the press: a tap on it shoots.
  game.TapControl(*GameTestDriver::FindPath("Canvas", "Hints/HintPanel"));
  play.Frames(0.5f);
  EXPECT_EQ(ShownLine(), HintLines::Line(Hint::Merge)) << "the shot is done: merging is next";
  play.ShootStack();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  play.Frames(1.f);
  EXPECT_EQ(ShownLine(), HintLines::Line(Hint::LayCubes));
  play.LayCubeOnField();
  EXPECT_EQ(ShownLine(), "");
  play.StartRun();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  EXPECT_EQ(ShownLine(), HintLines::Line(Hint::Steer));
  play.PressAndSteer();
  EXPECT_EQ(ShownLine(), "");
  play.DriveToTheEnd();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());

  // Level 1's five cubes merge: every line came once, in the order of the sections.
  const std::vector<std::string> expected = {"",
                                             HintLines::Line(Hint::Shoot),
                                             HintLines::Line(Hint::Merge),
                                             "",
                                             HintLines::Line(Hint::LayCubes),
                                             "",
                                             HintLines::Line(Hint::Steer),
                                             ""};
  EXPECT_EQ(shown, expected);

  // Done is remembered: the level played again shows nothing.
  EXPECT_EQ(SavedKeys::Read(SavedKeys::tutorialHintsDone), 0b1111);
  LevelManager::Instance()->Restart();
  game.driver.Step(2);
  for (int shot = 0; shot < 3; ++shot) {
    play.ShootOne();
    EXPECT_EQ(ShownLine(), "") << "shot " << shot;
  }
}

}  // namespace

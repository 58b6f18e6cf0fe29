// The autoplay bot: its choices on small made-up fields and tracks, the bot playing the first
// levels from a fresh data folder through the pointer alone, and the real binary's
// --autoplay runs (deterministic, stopping after --levels, silent when not on a terminal).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "App/cuberun/AutoplayChoices.h"
#include "App/cuberun/AutoplayPolicy.h"
#include "App/cuberun/AutoplayProgress.h"
#include "Content/Scenes/LevelData.h"
#include "Engine/Log/Log.h"
#include "Scripts/Cubes/Cube.h"
#include "Scripts/Flow/CanvasManager.h"
#include "Scripts/Progress/PlayerPrefsX.h"
#include "Scripts/Runner/RunObject.h"
#include "Scripts/UI/Panel.h"
#include "Scripts/UI/UIManager.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Upgrade/GunManager.h"
#include "Scripts/Upgrade/UpgradeField.h"
#include "tests/App/AppTestSupport.h"
#include "tests/App/VirtualDisplay.h"
#include "tests/Scripts/Flow/GameTestDriver.h"

namespace cuberun {
namespace {

using testing::ReadFile;
using testing::RunCuberun;
using testing::RunResult;
using testing::TempFolder;
using testing::WithoutMachineDetails;

constexpr float kMinX = -3.f, kMaxX = 3.f;

TEST(AutoplayChoicesTest, AimsAtACubeOfTheHeldLevelThatTheShotCanReach) {
  struct Case {
    const char* what;
    int held;
    std::vector<FieldCube> field;
    float x;
    bool merges;
  };
  const Case cases[] = {
      {"the only cube of the level", 3, {{-2.f, 5.f, 3}, {2.f, 3.f, 2}}, -2.f, true},
      {"a cube hidden behind another level is passed over", 3, {{0.f, 3.f, 1}, {0.f, 6.f, 3}, {2.f, 8.f, 3}}, 2.f, true},
      {"of two free cubes the nearer", 2, {{-1.5f, 7.f, 2}, {1.5f, 4.f, 2}}, 1.5f, true},
      {"all hidden: the nearest still", 4, {{0.f, 2.f, 1}, {0.f, 5.f, 4}, {2.f, 2.f, 1}, {2.f, 9.f, 4}}, 0.f, true},
      {"beyond the launch limit: the limit", 5, {{3.4f, 5.f, 5}}, 3.f, true},
      {"nothing to merge, empty field: the middle", 1, {}, 0.f, false},
  };
  for (const Case& c : cases) {
    const AimChoice aim = ChooseAim(c.held, c.field, kMinX, kMaxX, 1.f);
    EXPECT_FLOAT_EQ(aim.x, c.x) << c.what;
    EXPECT_EQ(aim.merges, c.merges) << c.what;
  }
  // A rainbow cube goes to the highest cube it can reach, whatever its level.
  const std::vector<FieldCube> mixed = {{-2.f, 3.f, 2}, {-2.f, 7.f, 6}, {1.f, 6.f, 5}, {2.f, 9.f, 5}};
  EXPECT_FLOAT_EQ(ChooseRainbowAim(mixed, kMinX, kMaxX, 1.f).x, 1.f) << "the level 6 cube is hidden";
  EXPECT_FLOAT_EQ(ChooseRainbowAim(std::span(mixed).subspan(1), kMinX, kMaxX, 1.f).x, -2.f);
  EXPECT_FALSE(ChooseRainbowAim({}, kMinX, kMaxX, 1.f).merges);
  // Without a partner the shot goes where no cube lies, so that later shots keep free lanes.
  const std::vector<FieldCube> crowded = {{0.f, 3.f, 1}, {0.5f, 6.f, 2}, {-2.5f, 4.f, 2}};
  const AimChoice aside = ChooseAim(5, crowded, kMinX, kMaxX, 1.f);
  EXPECT_FALSE(aside.merges);
  for (const FieldCube& cube : crowded) EXPECT_GE(std::abs(cube.x - aside.x), 1.f) << aside.x;
}

TEST(AutoplayChoicesTest, SteersThroughWhatIsWorthItAndAroundBlockers) {
  constexpr float kRunnerHalf = 0.5f;
  struct Case {
    const char* what;
    std::vector<TrackTarget> ahead;
    int want;   // the target the runner must touch in the chosen lane (-1: none)
    int avoid;  // and the one it must not (-1: none)
  };
  const Case cases[] = {
      {"an open box to the side", {{2.f, 10.f, 0.5f, TrackWorth::kOpenBox}}, 0, -1},
      {"a blocker dead ahead", {{0.f, 6.f, 0.5f, TrackWorth::kBlocker}}, -1, 0},
      {"the box, not the blocker beside it",
       {{-1.5f, 8.f, 0.5f, TrackWorth::kBlocker}, {1.5f, 8.f, 0.5f, TrackWorth::kOpenBox}},
       1,
       0},
      {"the good gate of a pair",
       {{-1.5f, 8.f, 0.9f, TrackWorth::kBadValueGate}, {1.5f, 8.f, 0.9f, TrackWorth::kGoodValueGate}},
       1,
       0},
      {"a near blocker outweighs a far box in its lane",
       {{0.f, 2.f, 0.5f, TrackWorth::kBlocker}, {0.f, 22.f, 0.5f, TrackWorth::kOpenBox}},
       -1,
       0},
  };
  for (const Case& c : cases) {
    const float lane = ChooseLane(0.f, 0.f, kRunnerHalf, c.ahead, kMinX, kMaxX);
    EXPECT_GE(lane, kMinX) << c.what;
    EXPECT_LE(lane, kMaxX) << c.what;
    auto touches = [&](int i) { return std::abs(lane - c.ahead[i].x) < c.ahead[i].halfWidth + kRunnerHalf; };
    if (c.want >= 0) {
      EXPECT_TRUE(touches(c.want)) << c.what << ": " << lane;
    }
    if (c.avoid >= 0) {
      EXPECT_FALSE(touches(c.avoid)) << c.what << ": " << lane;
    }
  }
  // A blocker as wide as the track cannot be passed: the runner faces it, guns first.
  const std::vector<TrackTarget> wall = {{0.5f, 6.f, 1.2f, TrackWorth::kBlocker}};
  EXPECT_NEAR(ChooseLane(-2.f, 0.f, 2.25f, wall, kMinX, kMaxX), 0.5f, 0.25f);
  // ... with both guns on it while it is in reach, whatever else further on pulls aside: a
  // walled gate that fills the track, and a man beyond it.
  const std::vector<TrackTarget> wallThenMan = {{0.f, 11.f, 1.8f, TrackWorth::kBlocker},
                                                {1.f, 23.f, 0.5f, TrackWorth::kBlocker}};
  EXPECT_LT(std::abs(ChooseLane(-2.f, 0.f, 2.25f, wallThenMan, kMinX, kMaxX)), 1.8f - 0.375f);
  // Nothing ahead, or nothing within reach: the runner keeps its line.
  EXPECT_FLOAT_EQ(ChooseLane(1.25f, 0.f, kRunnerHalf, {}, kMinX, kMaxX), 1.25f);
  const std::vector<TrackTarget> outOfReach = {{6.f, 5.f, 0.5f, TrackWorth::kOpenBox}};
  EXPECT_FLOAT_EQ(ChooseLane(-0.5f, 0.f, kRunnerHalf, outOfReach, kMinX, kMaxX), -0.5f);
}

TEST(AutoplayChoicesTest, ProgressIsPrintedEveryTenLevels) {
  AutoplayProgress progress;
  const struct {
    int levels;
    bool prints;
  } steps[] = {{0, false}, {9, false}, {10, true}, {10, false}, {15, false}, {23, true}, {29, false}, {30, true}};
  for (const auto& s : steps) EXPECT_EQ(progress.Update(s.levels, 2.0, 600.0).has_value(), s.prints) << s.levels;
  EXPECT_FALSE(progress.Finish(30, 2.0, 600.0)) << "the last line told it already";
  const auto last = progress.Finish(34, 2.0, 600.0);
  ASSERT_TRUE(last);
  EXPECT_NE(last->find("34 levels done"), std::string::npos) << *last;
  const std::string line = AutoplayProgress::Line(30, 2.0, 600.0);
  EXPECT_NE(line.find("30 levels done"), std::string::npos) << line;
  EXPECT_NE(line.find("15.00 levels/s"), std::string::npos) << line;
  EXPECT_NE(line.find("300x"), std::string::npos) << line;
}

TEST(AutoplayControlsTest, BrokenControlFilesAreRefused) {
  TempFolder scratch;
  const struct {
    const char* text;
    const char* mentions;
  } cases[] = {
      {"[1, 2]", "not a JSON object"},
      {"{\"shoot\": [0.5]}", "'shoot' is not a point"},
      {"{\"shoot\": \"middle\"}", "'shoot' is not a point"},
      {"{\"shoot\": [0.5, 1.5]}", "outside the viewport"},
      {"{\"shoot\": [0.5", "not a JSON object"},
  };
  for (const auto& c : cases) {
    const auto file = scratch / "controls.json";
    testing::WriteFile(file, c.text);
    std::string error;
    EXPECT_FALSE(AutoplayPolicy::LoadControls(file, &error)) << c.text;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.text << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(AutoplayPolicy::LoadControls(scratch / "missing.json", &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  const auto shipped = AutoplayPolicy::LoadControls(LevelData::ContentDirectory() / "Layout" / "controls.json", &error);
  ASSERT_TRUE(shipped) << error;
  EXPECT_TRUE(shipped->contains("shoot"));
}

// The bot in this process, fed to the engine like a replay: its events each frame, then
// the frame.
class BotGame {
 public:
  BotGame() : bot_(*AutoplayPolicy::LoadControls(LevelData::ContentDirectory() / "Layout" / "controls.json", nullptr)) {
    game.driver.LoadScene(0);
  }

  // Plays on for `seconds` of game time, whatever happens.
  void Advance(double seconds) { Play(std::numeric_limits<int>::max(), seconds_ + seconds); }
  // Plays until `levels` are won (and the next one is reached) or `maxSeconds` passed.
  void Play(int levels, double maxSeconds) {
    std::vector<InputEvent> events;
    while (bot_.levelsDone() < levels && !bot_.gaveUp() && seconds_ < maxSeconds) {
      events.clear();
      bot_.Frame(frame_, seconds_, events);
      for (const InputEvent& e : events) e.Queue();
      game.driver.Step();
      if (firstCubeValue_ == 0 && GeneralControl::Instance() && GeneralControl::Instance()->cubesRestored)
        firstCubeValue_ = CubeValue();
      NoteRunEnd();
      ++frame_;
      seconds_ += engine::HeadlessDriver::kFrame;
    }
  }
  const AutoplayPolicy& bot() const { return bot_; }
  // The player's cubes in the merge field and the stack, each counted by its number.
  static long CubeValue() {
    const GeneralControl* control = GeneralControl::Instance();
    long total = 0;
    if (control == nullptr) return total;
    for (const auto* list : {&control->cubeListInMergeField, &control->cubeListStacked})
      for (const auto& cube : *list)
        if (cube) total += 1L << cube->level;
    return total;
  }
  long firstCubeValue() const { return firstCubeValue_; }
  // Per level, when its run ended: what pushed the runner back, and the cubes it collected.
  struct RunEnd {
    std::size_t pushBacks = 0, stacked = 0;
  };
  const std::vector<RunEnd>& runEnds() const { return runEnds_; }

  GameTestDriver game;

 private:
  AutoplayPolicy bot_;
  std::int64_t frame_ = 0;
  double seconds_ = 0;
  long firstCubeValue_ = 0;
  std::vector<RunEnd> runEnds_;
  engine::Ref<RunObject> lastRun_;

  void NoteRunEnd() {
    RunObject* run = RunObject::Instance();
    if (run == nullptr || !run->runEnded() || lastRun_ == run) return;
    lastRun_ = run;
    const GeneralControl* control = GeneralControl::Instance();
    runEnds_.push_back({run->hittedObjects.size(), control ? control->cubeListStacked.size() : 0});
  }
};

std::vector<std::string> ErrorLines(const engine::LogCapture& log) {
  std::vector<std::string> errors;
  for (const engine::LogLine& line : log.Lines())
    if (line.level == engine::LogLevel::Error) errors.push_back(line.text);
  return errors;
}

TEST(AutoplayPlayTest, TheBotPlaysTheFirstLevelsFromAFreshFolderThroughThePointer) {
  constexpr int kLevels = 3;
  engine::LogCapture log;
  BotGame play;
  play.Play(kLevels, 400.0);
  const auto& results = play.bot().results();
  ASSERT_EQ(results.size(), static_cast<std::size_t>(kLevels)) << "levels won in 400 s of game time";
  int highest = 0;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const auto& r = results[i];
    EXPECT_EQ(r.scene, static_cast<int>(i) + 1);
    EXPECT_EQ(r.levelNumber, static_cast<int>(i) + 1);
    EXPECT_GE(r.seconds, 20.0) << "level " << r.levelNumber;
    EXPECT_LE(r.seconds, 120.0) << "level " << r.levelNumber;
    EXPECT_GE(r.highestCubeLevel, highest) << "level " << r.levelNumber;
    highest = r.highestCubeLevel;
  }
  EXPECT_EQ(log.Count("GetFinalReward"), kLevels) << "one reward per level";
  EXPECT_EQ(ErrorLines(log), std::vector<std::string>{});
  // The hand-made tracks: every open box collected and every blocker passed that a lane
  // passes (level 3's closed box fills the track and is met head on).
  const struct {
    std::size_t pushBacksAtMost, stackedAtLeast;
  } runs[kLevels] = {{0, 3}, {0, 4}, {1, 4}};
  ASSERT_EQ(play.runEnds().size(), static_cast<std::size_t>(kLevels));
  for (std::size_t i = 0; i < play.runEnds().size(); ++i) {
    EXPECT_LE(play.runEnds()[i].pushBacks, runs[i].pushBacksAtMost) << "level " << i + 1;
    EXPECT_GE(play.runEnds()[i].stacked, runs[i].stackedAtLeast) << "level " << i + 1;
  }
  // What the runs collected is kept: level 4 starts with more cube value than level 1 had.
  EXPECT_GT(play.CubeValue(), play.firstCubeValue());
}

TEST(AutoplayPlayTest, RainbowCubesAreSpentOnTheField) {
  engine::LogCapture log;
  BotGame play;
  play.game.store().SetInt("rainbowCubeCount", 2);
  play.Play(1, 120.0);
  ASSERT_EQ(play.bot().levelsDone(), 1);
  EXPECT_EQ(log.Count("GetRainbow"), 2) << "both held and shot";
  EXPECT_EQ(play.game.store().GetInt("rainbowCubeCount", -1), 0);
}

TEST(AutoplayPlayTest, TheShotGoesPastACubeInTheWayToItsPartner) {
  BotGame play;
  // A level 3 cube to shoot, its partner off to the side, a level 1 cube straight ahead.
  const std::vector<int> stack = {3}, field = {3, 1};
  const std::vector<engine::Vector3> at = {{3.f, 0.5f, 12.f}, {0.f, 0.5f, 9.f}}, turned = {{}, {}};
  PlayerPrefsX::SetIntArray("cubeStackedLevelOrderArray", stack);
  PlayerPrefsX::SetIntArray("cubeInMergeFieldLevelOrderArray", field);
  PlayerPrefsX::SetVector3Array("cubeInMergeFieldPositionArray", at);
  PlayerPrefsX::SetVector3Array("cubeInMergeFieldRotationArray", turned);
  for (int frame = 0; frame < 600; ++frame) {
    play.Play(1, frame * engine::HeadlessDriver::kFrame);
    const GeneralControl* control = GeneralControl::Instance();
    if (control && control->sectionType == GeneralControl::SectionType::UpgradeSection) break;
  }
  const GeneralControl* control = GeneralControl::Instance();
  ASSERT_NE(control, nullptr);
  std::vector<int> levels;
  for (const auto& cube : control->cubeListInMergeField)
    if (cube) levels.push_back(cube->level);
  std::sort(levels.begin(), levels.end());
  EXPECT_EQ(levels, (std::vector<int>{1, 4})) << "the two level 3 cubes merged";
}

TEST(AutoplayPlayTest, TheBestCubesGoOnTheFieldsEvenWhenSmallerOnesStandBeforeThem) {
  BotGame play;
  // The two best cubes stand right behind small ones: from the upgrade section's camera a
  // press on their middle lands on the small cube in front, one on their top reaches them.
  const std::vector<int> stack = {1}, field = {2, 9, 2, 7, 5};
  const std::vector<engine::Vector3> at = {
      {-1.f, 0.5f, 10.f}, {-1.f, 0.5f, 11.f}, {1.5f, 0.5f, 10.f}, {1.5f, 0.5f, 11.f}, {3.f, 0.5f, 13.f}};
  PlayerPrefsX::SetIntArray("cubeStackedLevelOrderArray", stack);
  PlayerPrefsX::SetIntArray("cubeInMergeFieldLevelOrderArray", field);
  PlayerPrefsX::SetVector3Array("cubeInMergeFieldPositionArray", at);
  PlayerPrefsX::SetVector3Array("cubeInMergeFieldRotationArray", std::vector<engine::Vector3>(at.size()));
  for (int frame = 0; frame < 3000; ++frame) {
    play.Play(1, frame * engine::HeadlessDriver::kFrame);
    const GeneralControl* control = GeneralControl::Instance();
    if (control && control->startRun) break;
  }
  const GunManager* guns = GunManager::Instance();
  ASSERT_NE(guns, nullptr);
  auto laid = [](const engine::Ref<UpgradeField>& f) { return f && f->currentCube ? f->currentCube->level : -1; };
  EXPECT_EQ(laid(guns->damageUpgradeField), 9);
  EXPECT_EQ(laid(guns->fireRateUpgradeField), 7);
  EXPECT_EQ(laid(guns->fireRangeUpgradeField), 5);
}

TEST(AutoplayPlayTest, APanelThatLingersAfterItsPressIsAnsweredOnce) {
  BotGame play;
  play.Advance(1.0);
  UIManager* ui = UIManager::Instance();
  CanvasManager* canvas = CanvasManager::Instance();
  ASSERT_TRUE(ui && canvas && canvas->newCubePanel);
  Panel* panel = canvas->newCubePanel->GetComponent<Panel>();
  ASSERT_TRUE(panel && panel->getRewardButton);
  // An accept button whose answer takes its time: the panel stays up, as the level-end panel
  // does until the next level has loaded.
  ui->OpenUIObj(canvas->newCubePanel.get(), true);
  int presses = 0;
  panel->getRewardButton->onClick.RemoveAllListeners();
  panel->getRewardButton->onClick.AddListener([&presses] { ++presses; });
  play.Advance(5.0);
  EXPECT_EQ(presses, 1);
  // Closed and opened again, it is a new question.
  canvas->newCubePanel->SetActive(false);
  play.Advance(0.1);
  ui->OpenUIObj(canvas->newCubePanel.get(), true);
  play.Advance(2.0);
  EXPECT_EQ(presses, 2);
}

TEST(AutoplayPlayTest, ALevelThatCannotBeWonEndsInAnErrorInsteadOfRunningForever) {
  engine::LogCapture log;
  BotGame play;
  // No cube to shoot or to lay on a field: the start-run button never shows.
  PlayerPrefsX::SetIntArray("cubeStackedLevelOrderArray", std::span<const int>());
  PlayerPrefsX::SetIntArray("cubeInMergeFieldLevelOrderArray", std::span<const int>());
  play.Play(1, AutoplayPolicy::kGiveUpSeconds + 30.0);
  EXPECT_EQ(play.bot().levelsDone(), 0);
  EXPECT_TRUE(play.bot().gaveUp());
  const auto errors = ErrorLines(log);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("level 1 not won after 300 s"), std::string::npos) << errors[0];
}

// The binary from one fresh folder copied per run, so both runs start alike.
class AutoplayBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seed_ = scratch_ / "seed-data";
    ASSERT_EQ(RunCuberun({"--headless", "--frames", "0", "--clock", kClock, "--data-dir", seed_.string()},
                         scratch_.path())
                  .status,
              0);
  }
  struct Run {
    RunResult result;
    std::string log, prefs;
  };
  // With the bot unless `bot` is false (a replay).
  Run Play(const std::string& name, std::vector<std::string> extra, bool bot = true) {
    const auto data = scratch_ / (name + "-data");
    std::filesystem::copy(seed_, data, std::filesystem::copy_options::recursive);
    const auto logFile = scratch_ / (name + ".log");
    std::vector<std::string> args = {"--headless", "--seed", "77", "--clock", kClock,
                                     "--data-dir", data.string(), "--log", logFile.string()};
    if (bot) args.push_back("--autoplay");
    args.insert(args.end(), extra.begin(), extra.end());
    Run run;
    run.result = RunCuberun(args, scratch_.path());
    run.log = WithoutMachineDetails(ReadFile(logFile));
    run.prefs = RunCuberun({"prefs", "list", "--data-dir", data.string()}, scratch_.path()).out;
    return run;
  }
  static constexpr const char* kClock = "2026-03-01T09:00:00";
  TempFolder scratch_;
  std::filesystem::path seed_;
};

TEST_F(AutoplayBinaryTest, TwoLevelsPlayTheSameWayTwiceAndStopThere) {
  const Run first = Play("first", {"--levels", "2"});
  ASSERT_EQ(first.result.status, 0) << first.result.err;
  EXPECT_EQ(first.result.out.find("levels done"), std::string::npos) << "no progress lines into a file";
  std::size_t rewards = 0;
  for (std::size_t at = first.log.find("GetFinalReward"); at != std::string::npos;
       at = first.log.find("GetFinalReward", at + 1))
    ++rewards;
  EXPECT_EQ(rewards, 2u);
  EXPECT_NE(first.prefs.find("LEVELID int 3"), std::string::npos) << first.prefs;

  const Run second = Play("second", {"--levels", "2"});
  EXPECT_EQ(second.log, first.log);
  EXPECT_EQ(second.prefs, first.prefs);
}

// The bot's whole effect is its input: a recording of it, replayed, plays the same game.
TEST_F(AutoplayBinaryTest, ItsRecordedInputReplaysTheSameGame) {
  const auto script = scratch_ / "bot.txt";
  const Run bot = Play("bot", {"--levels", "1", "--record", script.string()});
  ASSERT_EQ(bot.result.status, 0) << bot.result.err;
  const std::regex ended(R"(headless run ended after (\d+) frames)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(bot.log, m, ended)) << bot.log;
  const Run replay = Play("replay", {"--replay", script.string(), "--frames", m[1].str()}, /*bot=*/false);
  ASSERT_EQ(replay.result.status, 0) << replay.result.err;
  static const std::regex botLines("autoplay: [^\n]*\n");
  EXPECT_EQ(std::regex_replace(bot.log, botLines, ""), replay.log);
  EXPECT_EQ(replay.prefs, bot.prefs);
}

TEST_F(AutoplayBinaryTest, OnATerminalTheRunPrintsItsProgress) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1) for a terminal";
  const auto data = scratch_ / "tty-data";
  std::filesystem::copy(seed_, data, std::filesystem::copy_options::recursive);
  const auto out = scratch_ / "tty.txt";
  const std::string command = testing::Quote(testing::CuberunBinary().string()) +
                              " --headless --autoplay --levels 12 --data-dir " + testing::Quote(data.string()) +
                              " 2>/dev/null";
  ASSERT_EQ(std::system(("script -qec " + testing::Quote(command) + " /dev/null >" + testing::Quote(out.string()) +
                         " 2>&1")
                            .c_str()),
            0);
  const std::string shown = ReadFile(out);
  EXPECT_NE(shown.find("autoplay: 10 levels done"), std::string::npos) << shown;
  EXPECT_NE(shown.find("autoplay: 12 levels done"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("autoplay: 11 levels done"), std::string::npos) << shown;
}

// The demo: in the window the bot plays through the same input path as headless.
TEST_F(AutoplayBinaryTest, InTheWindowTheBotShootsTheStack) {
  if (!testing::VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  testing::VirtualDisplay display("1080x1920x24");
  ASSERT_TRUE(display.ok()) << "Xvfb did not start";
  const auto data = scratch_ / "window-data";
  std::filesystem::copy(seed_, data, std::filesystem::copy_options::recursive);
  const auto script = scratch_ / "window-bot.txt";
  const RunResult r = RunCuberun({"--autoplay", "--frames", "120", "--dt", "0.016666668", "--data-dir", data.string(),
                                  "--record", script.string()},
                                 scratch_.path(), "SDL_AUDIODRIVER=dummy DISPLAY=" + display.name());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string input = ReadFile(script);
  EXPECT_NE(input.find(" pointer down 0.5 0.5\n"), std::string::npos) << input;
  EXPECT_NE(input.find(" pointer up "), std::string::npos) << input;
}

TEST_F(AutoplayBinaryTest, AReportThatCannotBeWrittenStopsTheStart) {
  const Run run = Play("report", {"--levels", "1", "--report", (scratch_ / "no-such-folder" / "r.csv").string()});
  EXPECT_EQ(run.result.status, 1);
  EXPECT_NE(run.result.err.find("report"), std::string::npos) << run.result.err;
}

}  // namespace
}  // namespace cuberun

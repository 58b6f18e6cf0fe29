// The balance report: the recorder's line for a played level (and for the next level, whose
// manager starts with a cleared level-end event), the CSV read back, and the page made from a
// small CSV, with markup escaped and bad input refused.
#include "App/cuberun/BalanceReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Core/Time.h"
#include "Scripts/Flow/LevelManager.h"
#include "Scripts/Progress/PlayerPrefsX.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Track/FinalSection.h"
#include "Scripts/Upgrade/GunManager.h"
#include "tests/App/AppTestSupport.h"
#include "tests/Content/Runner/LevelOnePlay.h"

namespace {

using cuberun::LevelCsv;
using cuberun::LevelRecord;
using cuberun::testing::ReadFile;
using cuberun::testing::TempFolder;
using cuberun::testing::WriteFile;

// A parse failure is reported here as a non-fatal failure and gives an empty list, so the caller
// goes on. Callers therefore assert the record count before they index into the result.
std::vector<LevelRecord> ReadRecords(const std::filesystem::path& csv) {
  std::string error;
  auto records = LevelCsv::Parse(ReadFile(csv), &error);
  EXPECT_TRUE(records.has_value()) << error;
  return records.value_or(std::vector<LevelRecord>{});
}

// The views point into the strings of args, which outlive the call. The result is the command's
// exit status: the tests below expect 0 for a written page and 2 for refused arguments or input.
int Report(const std::vector<std::string>& args) {
  std::vector<std::string_view> views(args.begin(), args.end());
  return cuberun::RunReportCommand(views);
}

// One recorder stays open across two scenes. Level 1 is played to its end and compared with the
// live game objects, then level 2 is ended by hand a few frames after it loads.
TEST(LevelRecorderTest, WritesOneLineForLevelOnePlayedAndOneForTheNextLevel) {
  TempFolder scratch;
  GameTestDriver game;
  ASSERT_EQ(game.Boot(), 1);
  std::string error;
  const auto csv = scratch / "report.csv";
  auto recorder = cuberun::LevelRecorder::Open(csv, &error);
  ASSERT_NE(recorder, nullptr) << error;
  EXPECT_EQ(ReadFile(csv), LevelCsv::Header() + "\n") << "the header is on disk before any level ends";

  const double start = engine::Time::timeAsDouble();
  LevelOnePlay play(game);
  play.PlayToTheEnd();
  // A fatal assertion inside PlayToTheEnd leaves only that helper, not this test. Without this
  // check the test would go on to compare the record of a level that was never finished.
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  // Measured before the two extra seconds below, which are not part of the level's time.
  const double playedSeconds = engine::Time::timeAsDouble() - start;
  game.driver.RunSeconds(2.f);  // a level end is recorded once

  // The recorder is still open while the file is read, so the line has to reach the disk when the
  // level ends and not when the recorder is closed.
  std::vector<LevelRecord> records = ReadRecords(csv);
  ASSERT_EQ(records.size(), 1u) << ReadFile(csv);
  const LevelRecord& r = records[0];
  const GeneralControl* control = GeneralControl::Instance();
  // The gun as the upgrade fields made it, before the run's push-backs slowed the runner's copy.
  const Gun* gun = GunManager::Instance()->currentGun.get();
  ASSERT_NE(gun, nullptr);
  // The strict difference gives the fire rate check below its meaning: with equal rates it could
  // not tell which of the two guns was recorded.
  EXPECT_LT(control->runGun->fireRate, gun->fireRate) << "level 1 has an obstacle that pushes back";
  EXPECT_EQ(r.level, 1);
  EXPECT_EQ(r.scene, "Level1");
  EXPECT_EQ(r.outcome, "won");
  EXPECT_NEAR(r.gameSeconds, playedSeconds, 0.1) << "the level's own game time";
  EXPECT_EQ(r.money, static_cast<long long>(GameManager::Instance()->allMoney));
  EXPECT_EQ(r.highestCubeLevel, control->highestOpenedCubeLevel);
  EXPECT_EQ(r.smallestCubeLevel, 1);
  EXPECT_EQ(r.gunModel, "Gun" + std::to_string(gun->level)) << "the model, not the copy's name";
  EXPECT_EQ(r.fireRate, gun->fireRate);
  EXPECT_EQ(r.damage, gun->damage);
  EXPECT_EQ(r.fireRange, gun->fireRange);
  // Rows count from 1, so the last valid row equals the number of multiple objects. Row 0 is left
  // for a level without a reward, as the lost level further down shows.
  EXPECT_GE(r.rewardRow, 1);
  EXPECT_LE(r.rewardRow, static_cast<int>(FinalSection::Instance()->finalMultipleObjects.size()));
  EXPECT_EQ(r.cubesCarriedOut, static_cast<int>(PlayerPrefsX::GetIntArray("cubeStackedLevelOrderArray", 1, 5).size()))
      << "the stack the next level starts with, reward included";
  EXPECT_GE(r.starsUpgraded, 0);
  EXPECT_EQ(r.chestsOpened, 0);

  // The next level's GameManager clears its event when it is created: the recorder must
  // follow it. A lost level carries nothing out and gives no reward.
  LevelManager::Instance()->NextLevel();
  ASSERT_TRUE(game.RunUntilScene(2));
  game.driver.Step(3);
  GameManager::Instance()->GameEnd(false);
  game.driver.Step();
  records = ReadRecords(csv);
  ASSERT_EQ(records.size(), 2u) << ReadFile(csv);
  EXPECT_EQ(records[1].level, 2);
  EXPECT_EQ(records[1].outcome, "lost");
  EXPECT_EQ(records[1].rewardRow, 0);
  EXPECT_EQ(records[1].cubesCarriedOut, 0);
  // Only a few frames pass in level 2 before it is ended. A clock still running from level 1 would
  // already hold at least the two seconds run after that level's end, and so fail this limit.
  EXPECT_LT(records[1].gameSeconds, 1.0) << "counted from the new scene's start";
  // The count covers level records only: the file now has three lines, the header among them.
  EXPECT_EQ(recorder->linesWritten(), 2);
}

TEST(LevelRecorderTest, RefusesWithoutTheGameOrAWritableFile) {
  TempFolder scratch;
  std::string error;
  // This has to come before the GameTestDriver below is created, because the refusal tested here
  // is the one for having no game.
  EXPECT_EQ(cuberun::LevelRecorder::Open(scratch / "a.csv", &error), nullptr);
  EXPECT_NE(error.find("running game"), std::string::npos) << error;

  // From here on a game exists, so the remaining refusals can only come from the file. The error
  // is cleared before each call so that an earlier message cannot satisfy the next check.
  GameTestDriver game;
  error.clear();
  EXPECT_EQ(cuberun::LevelRecorder::Open(scratch / "missing" / "a.csv", &error), nullptr);
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  error.clear();
  // On Linux this device opens normally but every write to it fails for lack of space. Open must
  // therefore check that the header was really written, not just that the file could be opened.
  EXPECT_EQ(cuberun::LevelRecorder::Open("/dev/full", &error), nullptr) << "a header that did not reach the disk";
  EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
}

// Builds a won level. Values that are not parameters are fixed, and the page test searches for
// some of them, such as damage 2.5 and fire range 15, so changing them here breaks its expected
// tooltips. Money follows the level: level 2 gives 240.
LevelRecord Sample(int level, std::string scene, int highest, float fireRate, int rewardRow, double seconds) {
  LevelRecord r;
  r.level = level;
  r.scene = std::move(scene);
  r.outcome = "won";
  r.gameSeconds = seconds;
  r.money = 120LL * level;
  r.highestCubeLevel = highest;
  r.smallestCubeLevel = 1;
  r.gunModel = "Gun1";
  r.fireRate = fireRate;
  r.damage = 2.5f;
  r.fireRange = 15.f;
  r.rewardRow = rewardRow;
  r.cubesCarriedOut = 4;
  return r;
}

TEST(LevelCsvTest, LinesReadBackAsTheRecordsIncludingQuotedText) {
  // The scene holds both a comma and double quotes, the two characters that would break a plain
  // comma-separated field.
  LevelRecord tricky = Sample(7, "Level7, \"boss\"", 9, 0.7f, 3, 41.25);
  tricky.gunModel = "Gun\nSix";  // a line break would split the record
  // Larger than a 32-bit integer can hold (2147483647), so the amount must stay 64 bits wide both
  // when written and when parsed.
  tricky.money = 12345678901LL;
  // The header ends in CR LF and the records in LF alone: the parser has to accept both in one
  // file.
  const std::string text = LevelCsv::Header() + "\r\n" + LevelCsv::Line(Sample(1, "Level1", 5, 1.1f, 2, 30.5)) +
                           "\n" + LevelCsv::Line(tricky) + "\n";
  std::string error;
  const auto records = LevelCsv::Parse(text, &error);
  ASSERT_TRUE(records) << error;
  ASSERT_EQ(records->size(), 2u);
  const LevelRecord& back = (*records)[1];
  EXPECT_EQ(back.scene, tricky.scene);
  EXPECT_EQ(back.gunModel, "Gun Six");
  EXPECT_EQ(back.money, tricky.money);
  // 0.7 has no exact binary form, so exact equality holds only if the line carries enough digits
  // to give back the same float.
  EXPECT_EQ(back.fireRate, 0.7f) << "floats keep their exact value";
  EXPECT_EQ(back.gameSeconds, 41.25);
  EXPECT_EQ(back.rewardRow, 3);
  EXPECT_EQ((*records)[0].fireRate, 1.1f);
}

TEST(BalanceReportTest, ThePageHoldsEveryChartPointAndEscapesTheRecordsText) {
  TempFolder scratch;
  LevelRecord marked = Sample(3, "<script>alert('x')</script>", 7, 3.5f, 4, 52.0);
  marked.gunModel = "Gun&<b>";
  marked.outcome = "lost";
  const std::string csv = LevelCsv::Header() + "\n" + LevelCsv::Line(Sample(1, "Level1", 5, 1.f, 2, 30.5)) + "\n" +
                          LevelCsv::Line(Sample(2, "Level2", 6, 2.f, 3, 44.0)) + "\n" + LevelCsv::Line(marked) + "\n";
  WriteFile(scratch / "in.csv", csv);
  ASSERT_EQ(Report({(scratch / "in.csv").string(), (scratch / "out.html").string()}), 0);
  const std::string html = ReadFile(scratch / "out.html");

  // One tooltip per point of every series, with the level and the exact value; the lost
  // level says so.
  for (const char* point : {"highest cube level at level 1: 5", "highest cube level at level 2: 6",
                            "highest cube level at level 3: 7 (lost)", "fire rate at level 2: 2",
                            "fire rate at level 3: 3.5 (lost)", "damage at level 1: 2.5",
                            "fire range at level 3: 15 (lost)", "reward row at level 3: 4 (lost)",
                            "game seconds at level 1: 30.5", "game seconds at level 2: 44"}) {
    // The whole title element is matched, so a value cannot pass as the beginning of a longer one:
    // 5 would not match 52.
    EXPECT_NE(html.find(std::string("<title>") + point + "</title>"), std::string::npos) << point;
  }
  // Five charts, each line through the three plays.
  std::size_t charts = 0, lines = 0;
  for (std::size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1)) ++charts;
  EXPECT_EQ(charts, 5u);
  for (std::size_t at = html.find("points=\""); at != std::string::npos; at = html.find("points=\"", at + 1)) {
    // The 8 skips the characters of the attribute name, the equals sign and the opening quote; the
    // text then runs to the closing quote. Each point is an x,y pair with one comma, so three
    // commas mean three plays.
    const std::string points = html.substr(at + 8, html.find('"', at + 8) - at - 8);
    EXPECT_EQ(std::count(points.begin(), points.end(), ','), 3) << points;
    ++lines;
  }
  EXPECT_EQ(lines, 7u) << "two cube series, three gun properties, the reward row, the seconds";

  EXPECT_EQ(html.find("<script"), std::string::npos) << "the CSV's markup is text on the page";
  EXPECT_NE(html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(html.find("Gun&amp;&lt;b&gt;"), std::string::npos);
  // Self-contained: nothing is fetched.
  for (const char* outside : {"src=", "href=", "<link", "@import", "url("})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;

  // A gun axis up to 1 in steps of 0.2: ticks and values read as written (3 x 0.2 is not 0.6
  // in a double, nor is 0.7f 0.7).
  LevelRecord weak = Sample(1, "Level1", 4, 0.7f, 1, 25.0);
  // The sample's damage of 2.5 would stretch the gun axis beyond 1. With 1 as the highest value
  // the ticks lie 0.2 apart, and the third one is the awkward product.
  weak.damage = 1.f;
  weak.fireRange = 15.f;
  const std::string page = cuberun::BalanceReportHtml(std::vector<LevelRecord>{weak});
  EXPECT_NE(page.find("class=\"ytick\">0.6</text>"), std::string::npos);
  EXPECT_NE(page.find("fire rate at level 1: 0.7</title>"), std::string::npos) << "the float as the CSV has it";
  // Printed with all its digits, 3 x 0.2 is 0.6000000000000001. A long run of zeros or nines
  // anywhere on the page gives such an unrounded number away.
  EXPECT_EQ(page.find("0000000"), std::string::npos);
  EXPECT_EQ(page.find("9999999"), std::string::npos);
}

TEST(BalanceReportTest, RefusesMissingOrMalformedInputWithStatusTwo) {
  TempFolder scratch;
  const std::string header = LevelCsv::Header() + "\n";
  const std::string good = LevelCsv::Line(Sample(1, "Level1", 5, 1.f, 2, 30.5));
  // The text pointer only decides whether a file is written at all; its content comes from body.
  // The empty file thus has a non-null text and an empty body.
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file at all
    std::string body;
  };
  // Cuts the last field together with the comma before it.
  std::string tooFew = good.substr(0, good.rfind(','));
  std::string notANumber = good;
  // The line starts with the level, here the single digit 1, so this turns the level into a word.
  notANumber.replace(0, 1, "one");
  std::string notFinite = header + good;
  // Common number parsers accept "nan" as a valid value, so refusing it takes a check for
  // finiteness besides the check for a number.
  notFinite.replace(notFinite.find("30.5"), 4, "nan");
  const std::vector<Case> cases = {
      {"missing file", nullptr, ""},
      {"empty file", "", ""},
      {"another header", "", "level,scene\n" + good + "\n"},
      {"a field short", "", header + tooFew + "\n"},
      {"a field more", "", header + good + ",9\n"},
      {"text for a number", "", header + notANumber + "\n"},
      {"not a finite number", "", notFinite + "\n"},
      {"an open quote", "", header + "1,\"Level1,won" + good.substr(good.find(",won") + 4) + "\n"},
  };
  for (const Case& c : cases) {
    const auto in = scratch / "in.csv";
    const auto out = scratch / "out.html";
    // Removes the previous case's input, so that a case without a file really finds none. The
    // output needs no removal, since no case may create it.
    std::filesystem::remove(in);
    if (c.text) WriteFile(in, c.body);
    EXPECT_EQ(Report({in.string(), out.string()}), 2) << c.name;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.name << ": no page from bad input";
  }
  // The count of arguments alone must cause this refusal.
  EXPECT_EQ(Report({(scratch / "in.csv").string()}), 2) << "the output is missing";

  // A file of the header alone is a report of no levels, not an error.
  WriteFile(scratch / "in.csv", header);
  EXPECT_EQ(Report({(scratch / "in.csv").string(), (scratch / "out.html").string()}), 0);
  EXPECT_NE(ReadFile(scratch / "out.html").find("no levels"), std::string::npos);
}

}  // namespace

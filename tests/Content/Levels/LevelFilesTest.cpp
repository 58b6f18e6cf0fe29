// The shipped level files: the generated ones are what the generator writes today, and
// every level, hand-made or generated, loads cleanly, carries its switches and keeps the
// track rules; the generated levels bring in their mechanics level by level, make boss
// levels tougher and tracks longer.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "Content/Scenes/GameScenes.h"
#include "Content/Scenes/LevelData.h"
#include "Engine/Log/Log.h"
#include "tests/Support/TempFolder.h"
#include "tools/levelgen/LevelGenerator.h"
#include "tools/levelgen/LevelRules.h"

namespace {

using Kind = TrackPiece::Kind;

// Opens in binary so that no line ending is translated and two files can be compared byte for
// byte. A file that cannot be opened gives an empty string rather than an error, so callers have
// to tell a missing file from an equal one themselves.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LevelFilesTest, RegeneratingGivesTheCommittedFilesByteForByte) {
  // The whole set is written into a temporary folder, so a run of the test leaves the committed
  // files as they are.
  test_support::TempFolder folder;
  ASSERT_TRUE(levelgen::WriteLevels(folder.path()));
  for (int level = levelgen::kFirstGeneratedLevel; level <= levelgen::kLastGeneratedLevel; ++level) {
    const std::filesystem::path committed = LevelData::PathFor(level);
    const std::string fresh = FileText(folder / committed.filename().string());
    // Without this check a level missing on both sides would pass, as two empty strings are equal.
    // A file missing only from the committed side still fails below, since the fresh text is known
    // to hold something.
    ASSERT_FALSE(fresh.empty()) << level;
    EXPECT_EQ(fresh, FileText(committed)) << committed.string()
                                          << " differs from the generator's: run cuberun-levelgen and commit";
  }
}

TEST(LevelFilesTest, EveryLevelLoadsCleanlyWithItsSwitchesAndKeepsTheTrackRules) {
  // Starts at 1 and not at the first generated level, so the hand-made levels are held to the same
  // rules.
  for (int level = 1; level <= GameScenes::kLastLevelScene; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // Set up before the load so that it catches what the loader logs, and made anew for each level
    // so that an error line is reported under the level it belongs to.
    engine::LogCapture log;
    const auto data = LevelData::Load(level);
    ASSERT_TRUE(data.has_value());
    for (const engine::LogLine& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    const nlohmann::json& ui = data->document["ui"];
    ASSERT_TRUE(ui.is_object());
    for (const char* key : {"isOpenCapacityOffer", "isOpenInfiniteCubeOffer", "isOpenRateUsPanel"}) {
      // The key is looked up only after contains() has found it: indexing a const json object with
      // an absent key is undefined behaviour.
      EXPECT_TRUE(ui.contains(key) && ui[key].is_boolean()) << key;
    }
    ASSERT_TRUE(data->document["track"]["pieces"].is_array());
    // Compares the raw array with the parsed pieces, so a piece that the loader drops shows up as
    // a difference in count.
    EXPECT_EQ(data->document["track"]["pieces"].size(), data->track.pieces.size()) << "every piece placed";
    // Each broken rule becomes its own non-fatal failure, so one run lists them all. The level
    // goes in because the fire range the rules assume depends on it.
    for (const std::string& broken : levelgen::CheckTrack(data->track, level)) ADD_FAILURE() << broken;
  }
}

TEST(LevelFilesTest, TheGeneratedLevelsShowEveryKindOfPieceAndTheBossLevelsAreTougher) {
  std::set<Kind> kinds;
  for (int level = levelgen::kFirstGeneratedLevel; level <= levelgen::kLastGeneratedLevel; ++level) {
    const auto data = LevelData::Load(level);
    ASSERT_TRUE(data.has_value()) << level;
    for (const TrackPiece& p : data->track.pieces) kinds.insert(p.kind);
  }
  // The set is filled across all generated levels together, so no single level needs every kind.
  // The count is exact: once levels use a newly added kind, this number has to grow with it.
  EXPECT_EQ(kinds.size(), 7u) << "every kind of track piece";

  // A boss level asks more of the guns than the level before it: more blocking strength
  // per unit of track.
  const auto strengthPerLength = [](int level) {
    // Needs no check of its own, since the loop above has already asserted that the generated
    // levels load.
    const auto data = LevelData::Load(level);
    float sum = 0.f;
    for (const TrackPiece& p : data->track.pieces) {
      if (levelgen::IsBlocking(p)) sum += levelgen::StrengthRatio(p);
    }
    // Dividing by the length keeps a long track from counting as tougher just for holding more
    // targets: ratios adding up to 0.8 over 100 units give 0.008, while 0.9 over 150 gives only
    // 0.006.
    return sum / data->track.finishZ;
  };
  for (int boss = 10; boss <= levelgen::kLastGeneratedLevel; boss += 10) {
    ASSERT_TRUE(levelgen::IsBossLevel(boss));
    EXPECT_GT(strengthPerLength(boss), strengthPerLength(boss - 1)) << "level " << boss;
  }
}

TEST(LevelFilesTest, EachMechanicFirstAppearsOnTheLevelItJoins) {
  using Is = bool (*)(const TrackPiece&);
  const struct {
    const char* mechanic;
    int level;
    Is is;
  } cases[] = {
      {"closed box", 4, [](const TrackPiece& p) { return p.closed; }},
      {"held box", 4, [](const TrackPiece& p) { return p.hasCube; }},
      {"sliding box", 5, [](const TrackPiece& p) { return p.kind == Kind::CubeBox && p.moving; }},
      {"value gate", 6, [](const TrackPiece& p) { return p.kind == Kind::Gate && p.gateType < 3; }},
      {"one more gun", 7, [](const TrackPiece& p) { return p.kind == Kind::Gate && p.gateType == 3; }},
      {"trap gate", 8, [](const TrackPiece& p) { return p.kind == Kind::Gate && p.ratio < 0.f; }},
      {"known good cube", 10, [](const TrackPiece& p) { return p.certainLevel; }},
      {"red ray", 12, [](const TrackPiece& p) { return p.kind == Kind::RedRay; }},
      {"double shot", 14, [](const TrackPiece& p) { return p.kind == Kind::Gate && p.gateType == 4; }},
      {"wall", 16, [](const TrackPiece& p) { return p.wall; }},
      {"bullet shooter", 18, [](const TrackPiece& p) { return p.kind == Kind::BulletShooter; }},
      {"triple shot", 22, [](const TrackPiece& p) { return p.kind == Kind::Gate && p.gateType == 5; }},
      {"sliding gate", 25, [](const TrackPiece& p) { return p.kind == Kind::Gate && p.moving; }},
      {"penta shot", 35, [](const TrackPiece& p) { return p.kind == Kind::Gate && p.gateType == 6; }},
  };
  for (const auto& c : cases) {
    // 0 means not found yet, which no level number can be. It also ends the level loop after the
    // first hit, and a mechanic that never appears keeps it and fails against the expected level.
    // Too early an appearance fails just as too late a one does.
    int first = 0;
    for (int level = levelgen::kFirstGeneratedLevel; level <= levelgen::kLastGeneratedLevel && first == 0; ++level) {
      const auto data = LevelData::Load(level);
      ASSERT_TRUE(data.has_value()) << level;
      for (const TrackPiece& p : data->track.pieces) {
        if (c.is(p)) first = level;
      }
    }
    EXPECT_EQ(first, c.level) << c.mechanic;
  }
}

TEST(LevelFilesTest, TheRunTakesLongerLevelByLevelWithinItsShareOfTheLevelTime) {
  float previous = 0.f;
  for (int level = 1; level <= GameScenes::kLastLevelScene; ++level) {
    const auto data = LevelData::Load(level);
    ASSERT_TRUE(data.has_value()) << level;
    // Up to the finish line; the merge and upgrade sections and the final rows come on top.
    const float seconds = levelgen::TravelSeconds(data->track.pieces, 0.f, data->track.finishZ);
    EXPECT_GE(seconds, 5.f) << level;
    EXPECT_LE(seconds, 40.f) << level;
    // A boss level is not compared with the one before it, nor the next level with the boss: 10
    // may be shorter than 9 and 11 shorter than 10, but 12 must be at least as long as 11.
    if (!levelgen::IsBossLevel(level) && !levelgen::IsBossLevel(level - 1)) {
      EXPECT_GE(data->track.finishZ, previous) << "the track does not shrink: level " << level;
    }
    // Updated on boss levels too, so the comparison is with the direct neighbour and not with the
    // longest track so far.
    previous = data->track.finishZ;
  }
}

}  // namespace

// The track pieces of a level file: what a piece may say, what a piece that cannot stand on
// the track does to the level (it is left out, never the whole level), and the shipped
// levels' tracks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Content/Scenes/LevelData.h"
#include "Content/Scenes/GameScenes.h"
#include "Content/Templates/TrackTemplates.h"
#include "Engine/Log/Log.h"
#include "Scripts/Gates/Gate.h"

namespace {

// Feeds small JSON tracks to TrackLayout::Parse and checks what comes back, then loads the shipped
// levels through LevelData::Load and counts the pieces they hold. The parsing half fixes the
// contract that a bad value costs one piece or falls back to a default, with one log line, while
// the rest of the track survives. The shipped half relies on that same log line: a level whose log
// never says "left out" lost no piece. A LogCapture therefore has to exist before the parse or
// load whose lines it counts.
TEST(TrackLayoutTest, APieceReadsItsKindPlaceNumbersAndFlags) {
  const TrackLayout track = TrackLayout::Parse(nlohmann::json::parse(R"({
    "finishZ": 50,
    "pieces": [
      {"kind": "cubeBox", "x": -1.5, "z": 10, "closed": true, "closingRatio": 0.4, "moving": true},
      {"kind": "obstacle", "x": 2, "z": 20, "ratio": 0.5, "hasCube": true, "certainLevelRatio": 0.8},
      {"kind": "gate", "z": 30, "gateType": 4, "wall": true},
      {"kind": "gate", "x": 1.5, "z": 30, "ratio": -0.25}
    ]})"));
  EXPECT_FLOAT_EQ(track.finishZ, 50.f);
  ASSERT_EQ(track.pieces.size(), 4u);
  const TrackPiece& box = track.pieces[0];
  EXPECT_EQ(box.kind, TrackPiece::Kind::CubeBox);
  EXPECT_FLOAT_EQ(box.x, -1.5f);
  EXPECT_TRUE(box.closed && box.moving);
  EXPECT_FLOAT_EQ(box.closingRatio, 0.4f);
  // The flag follows from whether certainLevelRatio is present: this box omits it and reads false,
  // while the obstacle below gives 0.8 and reads true.
  EXPECT_FALSE(box.certainLevel) << "no ratio given: a level drawn like any other";
  const TrackPiece& obstacle = track.pieces[1];
  EXPECT_TRUE(obstacle.hasCube && obstacle.certainLevel);
  EXPECT_FLOAT_EQ(obstacle.certainLevelRatio, 0.8f);
  EXPECT_FLOAT_EQ(obstacle.ratio, 0.5f);
  EXPECT_EQ(track.pieces[2].gateType, 4);
  EXPECT_TRUE(track.pieces[2].wall);
  // The sign is legal for a gate only in the sense tested here: a man with ratio -0.5 is refused
  // in the next test, so the range check depends on the kind.
  EXPECT_FLOAT_EQ(track.pieces[3].ratio, -0.25f) << "a trap gate starts below zero";
}

TEST(TrackLayoutTest, PiecesThatCannotStandOnTheTrackAreLeftOutWithACappedLine) {
  // Long enough that echoing the kind whole would break the limit of 200 characters checked on
  // every captured line.
  const std::string longKind(500, 'q');
  const struct {
    const char* why;
    std::string piece;
  } cases[] = {
      {"unknown kind", R"({"kind": ")" + longKind + R"(", "z": 20})"},
      {"no kind", R"({"z": 20})"},
      {"not an object", R"(7)"},
      {"off the side", R"({"kind": "man", "x": 9, "z": 20})"},
      {"on the start", R"({"kind": "man", "z": 1})"},
      {"in the room before the finish line", R"({"kind": "man", "z": 48})"},
      {"beyond the finish line", R"({"kind": "man", "z": 80})"},
      {"no place along the track", R"({"kind": "man"})"},
      {"a number that is text", R"({"kind": "man", "z": "20"})"},
      {"a flag that is a number", R"({"kind": "cubeBox", "z": 20, "closed": 1})"},
      {"a ratio of zero", R"({"kind": "obstacle", "z": 20, "ratio": 0})"},
      {"a negative strength", R"({"kind": "man", "z": 20, "ratio": -0.5})"},
      {"a gate of no value", R"({"kind": "gate", "z": 20, "ratio": 0})"},
      {"an unknown gate", R"({"kind": "gate", "z": 20, "gateType": 9})"},
  };
  // Apart from the fault it is named for, a case keeps to values that pass, such as z 20 on a
  // track of 50, so the refusal can be put down to that fault. The places z 1 and z 48 lie between
  // start and finish, yet too near an end.
  for (const auto& c : cases) {
    engine::LogCapture log;
    // The valid green ray comes first and takes index 0, so the faulty piece is index 1, the
    // number the log line must carry. It also shows that a refusal leaves its neighbour in place.
    const TrackLayout track = TrackLayout::Parse(nlohmann::json::parse(
        R"({"finishZ": 50, "pieces": [{"kind": "greenRay", "z": 12}, )" + c.piece + "]}"));
    // Stops the test when the count is wrong, because the next line reads element 0.
    ASSERT_EQ(track.pieces.size(), 1u) << c.why;
    EXPECT_EQ(track.pieces[0].kind, TrackPiece::Kind::GreenRay) << c.why;
    EXPECT_EQ(log.Count("track piece 1 left out"), 1) << c.why;
    for (const std::string& line : log.Texts()) EXPECT_LT(line.size(), 200u) << "excerpt capped: " << c.why;
  }
}

TEST(TrackLayoutTest, AFinishLineTooNearTheStartFallsBackToTheDefaultLength) {
  // The strings are pasted into the JSON unquoted, so 3 and -40 arrive as numbers and only the
  // escaped quotes make "far" a JSON text. The document has no pieces list, which Parse must
  // accept as well.
  for (const char* finish : {"3", "\"far\"", "-40"}) {
    engine::LogCapture log;
    const TrackLayout track = TrackLayout::Parse(nlohmann::json::parse(std::string(R"({"finishZ": )") + finish + "}"));
    EXPECT_FLOAT_EQ(track.finishZ, TrackLayout::kDefaultFinishZ) << finish;
    EXPECT_EQ(log.Count("finishZ"), 1) << finish;
  }
}

TEST(TrackLayoutTest, EveryShippedLevelLoadsWithAllItsPiecesAndTheFirstThreeHaveTheGentleMix) {
  for (int level = 1; level <= GameScenes::kLastLevelScene; ++level) {
    engine::LogCapture log;
    const auto data = LevelData::Load(level);
    ASSERT_TRUE(data.has_value()) << level;
    // Parse drops a bad piece without failing the load, so a successful load alone would not
    // reveal a mistake in a level file; the silent log does.
    EXPECT_EQ(log.Count("left out"), 0) << "level " << level;
    // A shorter track would have its start room and finish room overlap, leaving no stretch where
    // a piece may stand.
    EXPECT_GE(data->track.finishZ, TrackLayout::kStartRoom + TrackLayout::kFinishRoom);
    // Later levels only have to load whole; the mix below is fixed for levels 1 to 3.
    if (level > 3) continue;
    int boxes = 0, obstacles = 0, men = 0, greenRays = 0;
    for (const TrackPiece& p : data->track.pieces) {
      // Each comparison adds 0 or 1. A closed box is not counted, so a level with one open and one
      // closed box gives 1 and fails the minimum of two.
      boxes += p.kind == TrackPiece::Kind::CubeBox && !p.closed;
      obstacles += p.kind == TrackPiece::Kind::Obstacle;
      men += p.kind == TrackPiece::Kind::Man;
      greenRays += p.kind == TrackPiece::Kind::GreenRay;
    }
    EXPECT_GE(boxes, 2) << level;
    EXPECT_EQ(obstacles, 1) << level;
    EXPECT_EQ(men, 1) << level;
    EXPECT_EQ(greenRays, 1) << level;
  }
}

TEST(TrackLayoutTest, TheSecondLevelOffersTwoGoodGatesAndTheThirdATrapAndAWall) {
  struct Case {
    int level;
    int traps, walls;
  };
  // Level 2 must have no trap and no wall, level 3 exactly one of each.
  for (const Case& c : {Case{2, 0, 0}, Case{3, 1, 1}}) {
    SCOPED_TRACE(c.level);
    const auto data = LevelData::Load(c.level);
    ASSERT_TRUE(data.has_value());
    std::vector<TrackPiece> gates;
    for (const TrackPiece& p : data->track.pieces) {
      if (p.kind == TrackPiece::Kind::Gate) gates.push_back(p);
    }
    int traps = 0, walls = 0, pairs = 0;
    for (std::size_t i = 0; i < gates.size(); ++i) {
      traps += gates[i].ratio < 0.f;
      walls += gates[i].wall;
      // Starting at i + 1 visits each couple of gates once. Three gates at one z would give three
      // couples, so the count of one below also rules out a third gate in the row.
      for (std::size_t j = i + 1; j < gates.size(); ++j) {
        // The comparison is exact: gates form a pair only when their z values are equal, and a
        // slight offset in a level file would make them two separate gates.
        if (gates[i].z != gates[j].z) continue;
        ++pairs;
        // Side by side, not overlapping, and both value gates, so that only one can be taken.
        EXPECT_GE(std::abs(gates[i].x - gates[j].x), TrackTemplates::kGateWidth);
        // The piece stores its gate type as a plain integer, so it is cast to the enum before Gate
        // can classify it.
        EXPECT_TRUE(Gate::IsValueGate(static_cast<Gate::GateType>(gates[i].gateType)) &&
                    Gate::IsValueGate(static_cast<Gate::GateType>(gates[j].gateType)));
        EXPECT_NE(gates[i].gateType, gates[j].gateType) << "a choice between two properties";
      }
    }
    // Gates standing alone at their z are allowed and do not count here, but they do count towards
    // the traps and walls.
    EXPECT_EQ(pairs, 1);
    EXPECT_EQ(traps, c.traps);
    EXPECT_EQ(walls, c.walls);
  }
}

}  // namespace

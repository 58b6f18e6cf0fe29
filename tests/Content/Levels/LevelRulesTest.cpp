// The track rules on small tracks: when a blocking target can be shot down before the
// runner reaches it (what stands in front, a green ray, the start, the fire range by
// level), and the rules on places, the stretch before the finish line and open boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Content/Scenes/LevelData.h"
#include "Content/Templates/GameTemplates.h"
#include "Content/Templates/TrackTemplates.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/BoxCollider.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Gates/Gate.h"
#include "Scripts/Runner/BulletShooter.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Track/Man.h"
#include "Scripts/Track/Obstacle.h"
#include "Scripts/Track/SpeedChangerRay.h"
#include "tools/levelgen/LevelRules.h"

namespace {

using Kind = TrackPiece::Kind;

TrackPiece Piece(Kind kind, float x, float z, float ratio = 1.f) {
  return TrackPiece{.kind = kind, .x = x, .z = z, .ratio = ratio};
}

// The strength of a closed box goes into closingRatio; ratio keeps its default here.
TrackPiece ClosedBox(float x, float z, float closing) {
  return TrackPiece{.kind = Kind::CubeBox, .x = x, .z = z, .closed = true, .closingRatio = closing};
}

// A track of 100 with the three open boxes every level needs, after everything else.
TrackLayout Track(std::vector<TrackPiece> pieces) {
  // The fixed finish at 100 is what the z values of the cases are chosen against: 88 and 95 lie in
  // the stretches before the line where further rules apply.
  TrackLayout track;
  track.finishZ = 100.f;
  track.pieces = std::move(pieces);
  // Placed far down the track and to the side, so they stand behind the targets at z 12 to 60 and
  // take no bullets meant for them. They come last in the list, which lets a case drop one with
  // pop_back().
  for (const float z : {86.f, 89.f, 92.f}) track.pieces.push_back(Piece(Kind::CubeBox, 2.8f, z));
  return track;
}

// Puts each broken rule on its own line, for failure messages and for searching all of them at
// once. No broken rules give an empty string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

TEST(LevelRulesTest, ABlockingTargetIsFairOnlyWhenItCanBeShotDownInTime) {
  // Alone at z 40 on level 4 (range 20), a man gets 2.15 s of fire from two guns, which
  // breaks 0.54 x 8 D.
  const struct {
    const char* what;
    // Sets the assumed fire range. The same obstacle of 0.9 at z 60 is fair on level 55 and unfair
    // on level 4.
    int level;
    std::vector<TrackPiece> pieces;
    bool fair;
  } cases[] = {
      {"a lone man inside the limit", 4, {Piece(Kind::Man, 0.f, 40.f, 0.5f)}, true},
      {"a lone man above the limit", 4, {Piece(Kind::Man, 0.f, 40.f, 0.6f)}, false},
      {"an open box in his lane takes the bullets until the runner has it", 4,
       {Piece(Kind::CubeBox, 0.f, 30.f), Piece(Kind::Man, 0.f, 40.f, 0.5f)}, false},
      {"an open box on the other side takes nothing", 4,
       {Piece(Kind::CubeBox, 2.8f, 30.f), Piece(Kind::Man, 0.f, 40.f, 0.5f)}, true},
      {"a gate of the same row beside him is not in front", 4,
       {Piece(Kind::Gate, 2.2f, 40.f, 0.3f), Piece(Kind::Man, -0.5f, 40.f, 0.5f)}, true},
      {"a green ray before him shortens the time", 4,
       {Piece(Kind::GreenRay, 0.f, 30.f), Piece(Kind::Man, 0.f, 40.f, 0.5f)}, false},
      {"a red ray is not counted on", 4,
       {Piece(Kind::RedRay, 0.f, 30.f), Piece(Kind::Man, 0.f, 40.f, 0.6f)}, false},
      {"the guns start at the start line", 4, {Piece(Kind::Man, 0.f, 12.f, 0.35f)}, false},
      {"a bullet shooter in front sends the bullets on", 4,
       {Piece(Kind::BulletShooter, 0.f, 30.f), Piece(Kind::Man, 0.f, 40.f, 0.5f)}, true},
      {"a man in front takes the fire until he falls", 4,
       {Piece(Kind::Man, 0.f, 34.f, 0.45f), Piece(Kind::Man, 0.f, 40.f, 0.3f)}, false},
      {"one who falls early leaves enough for the one behind", 4,
       {Piece(Kind::Man, 0.f, 34.f, 0.3f), Piece(Kind::Man, 0.f, 40.f, 0.3f)}, true},
      {"two men apart in their own lanes", 4,
       {Piece(Kind::Man, -2.f, 34.f, 0.3f), Piece(Kind::Man, 2.f, 40.f, 0.3f)}, true},
      {"a man holding a box leaves it in the lane", 4,
       {TrackPiece{.kind = Kind::Man, .z = 34.f, .ratio = 0.2f, .hasCube = true}, Piece(Kind::Man, 0.f, 40.f, 0.3f)},
       false},
      {"a closed box's shell counts like a number", 4, {ClosedBox(0.f, 40.f, 0.6f)}, false},
      // A wall is as strong as the walled gate's template makes it, whatever the gate's value.
      {"a wall within the fire of the base range", 4,
       {TrackPiece{.kind = Kind::Gate, .x = 1.9f, .z = 60.f, .ratio = 0.1f, .wall = true}}, true},
      {"the same wall after a green ray", 4,
       {Piece(Kind::GreenRay, 1.9f, 50.f), TrackPiece{.kind = Kind::Gate, .x = 1.9f, .z = 60.f, .ratio = 0.1f, .wall = true}},
       false},
      {"the range of level 55 leaves time for more", 55, {Piece(Kind::Obstacle, 0.f, 60.f, 0.9f)}, true},
      {"but not on level 4", 4, {Piece(Kind::Obstacle, 0.f, 60.f, 0.9f)}, false},
  };
  for (const auto& c : cases) {
    // Track() adds the open boxes a level must have, so their absence cannot make a fair case
    // fail.
    const std::vector<std::string> broken = levelgen::CheckTrack(Track(c.pieces), c.level);
    // Any broken rule counts as unfair, not only the one on strength. The pieces of a new case
    // must therefore also keep the rules on places and overlaps.
    EXPECT_EQ(broken.empty(), c.fair) << c.what << "\n" << Joined(broken);
  }
}

// Here the wording matters as well: each case names a fragment that the message of its broken rule
// must contain, so rewording a message in CheckTrack means changing the fragment here.
TEST(LevelRulesTest, PlacesTheFinishStretchSlidingTargetsAndOpenBoxesAreChecked) {
  const struct {
    const char* what;
    TrackLayout track;
    const char* line;
  } cases[] = {
      {"off the side of the track", Track({Piece(Kind::Obstacle, 3.8f, 30.f, 0.2f)}), "leaves the track"},
      {"in the room before the finish line", Track({Piece(Kind::CubeBox, 0.f, 95.f)}), "outside"},
      {"blocking close to the finish line", Track({Piece(Kind::Man, 0.f, 88.f, 0.2f)}), "before the finish line"},
      {"a closed box that slides", Track({[] {
         // Built in a lambda called on the spot because ClosedBox() has no parameter for sliding.
         // The strength of 0.2 is kept low so that sliding is what the case is about.
         TrackPiece box = ClosedBox(0.f, 30.f, 0.2f);
         box.moving = true;
         return box;
       }()}),
       "slides"},
      {"two pieces on one spot", Track({Piece(Kind::CubeBox, 0.f, 30.f), Piece(Kind::Man, 0.5f, 30.5f, 0.2f)}),
       "overlaps"},
      {"a sliding box sweeps across the row it stands in",
       Track({TrackPiece{.kind = Kind::CubeBox, .x = -2.f, .z = 30.f, .moving = true}, Piece(Kind::CubeBox, 2.5f, 30.f)}),
       "overlaps"},
      {"too few open boxes", [] {
         TrackLayout t = Track({});
         // Takes away the last of the three fixture boxes, which leaves the 2 that the expected
         // message counts.
         t.pieces.pop_back();
         return t;
       }(),
       "only 2 open cube boxes"},
  };
  for (const auto& c : cases) {
    const std::string broken = Joined(levelgen::CheckTrack(c.track, 4));
    // The fragment may stand in any of the lines, so a track that breaks further rules as well
    // still passes its case.
    EXPECT_NE(broken.find(c.line), std::string::npos) << c.what << "\n" << broken;
  }
  // The fair cases of the test above rest on this: if the fixture itself broke a rule, none of
  // them could come out empty.
  EXPECT_TRUE(levelgen::CheckTrack(Track({}), 4).empty()) << "the bare fixture keeps every rule";
}

TEST(LevelRulesTest, TheAssumedFireRangeGrowsWithTheLevelFromTheEmptyField) {
  EXPECT_FLOAT_EQ(levelgen::AssumedFireRange(1), levelgen::kBaseFireRange);
  // Together with the value at level 1 and the loop below, which allows no drop, this pins levels
  // 1 to 6 to the base range.
  EXPECT_FLOAT_EQ(levelgen::AssumedFireRange(6), levelgen::kBaseFireRange);
  float previous = 0.f;
  for (int level = 1; level <= 55; ++level) {
    // Equal neighbours are allowed, as the range stays level over the first levels; only a fall
    // from one level to the next fails.
    EXPECT_GE(levelgen::AssumedFireRange(level), previous) << level;
    previous = levelgen::AssumedFireRange(level);
  }
  // The range field with a level 17 cube: 20 + 17^2 x 50 / 676.
  EXPECT_NEAR(levelgen::AssumedFireRange(55), 41.375f, 1e-3f);
}

// The rules measure the track with the templates' own sizes and strengths: a template that
// changes must take the rules with it.
TEST(LevelRulesTest, TheRulesMeasureWithTheTemplatesOfTheTrack) {
  engine::HeadlessDriver driver;
  const TrackTemplates& t = TrackTemplates::Get();
  const struct {
    // Gate stands in the table twice because the plain and the walled gate share one kind. The
    // rules know a single half width for it, so both templates must have the same collider width.
    Kind kind;
    engine::GameObject* go;
  } cases[] = {
      {Kind::CubeBox, &t.cubeBox->gameObject()},
      {Kind::Obstacle, &t.obstacle->gameObject()},
      {Kind::Man, &t.man->gameObject()},
      {Kind::BulletShooter, &t.bulletShooter->gameObject()},
      {Kind::Gate, &t.gate->gameObject()},
      {Kind::Gate, &t.walledGate->gameObject()},
  };
  for (const auto& c : cases) {
    const auto* box = c.go->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr) << c.go->name;
    // The collider holds the full width and the rules work with half of it: a box 2 wide has to
    // give 1. The place passed to Piece() only fills in the call.
    EXPECT_FLOAT_EQ(levelgen::HalfWidth(Piece(c.kind, 0.f, 20.f)), box->size().x * 0.5f) << c.go->name;
  }
  ASSERT_TRUE(t.walledGate->hasWall);
  // The rules take a wall's strength from this constant and not from the gate's ratio, so a
  // template with a stronger wall would make their verdict on walled gates wrong.
  EXPECT_FLOAT_EQ(t.walledGate->wallStartRatio, levelgen::kWallRatio);
  const engine::Transform& strip = t.greenRay->rayObj->transform();
  // The ray is measured by the scale of its strip, not by a collider: z gives its length along the
  // track and x its width, each halved as above.
  EXPECT_FLOAT_EQ(strip.localScale().z * 0.5f, levelgen::kSpeedRayHalfLength);
  EXPECT_FLOAT_EQ(strip.localScale().x * 0.5f, levelgen::HalfWidth(Piece(Kind::GreenRay, 0.f, 20.f)));
  // The rules reckon with one bullet speed, compared here with that of the first gun template.
  EXPECT_FLOAT_EQ(GameTemplates::Get().guns.front()->bulletSpeed, levelgen::kBulletSpeed);
}

}  // namespace

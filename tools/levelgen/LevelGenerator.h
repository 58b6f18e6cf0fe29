#pragma once
// The level generator: levels 4 to 55 from a seed per level and the rules of LevelRules.h.
//
// How a level comes out (docs/levels.md says the same at more length):
// - Length: the finish line stands at 100 + 3 units per level after level 4 (level 55: 253),
//   a tenth level (a boss level) 15 % further. At 8.75 units per second that is a run of
//   11 to 31 s, which with the merge and upgrade sections and the final rows keeps a level
//   within 20 to 120 s.
// - Beats: the track is laid as a row of beats (boxes, a blocking target, a closed box, a
//   gate row, a shoot-type gate, a walled gate row, a speed ray with boxes, a bullet shooter
//   before boxes, a sliding box) separated by a gap that shrinks from 9 to 5.5 units over
//   the levels (boss levels 20 % tighter). A mechanic joins the draw at its level and is
//   placed early on that level so that the player meets it; see kIntroductions.
// - Numbers: gates draw their start ratio (traps below zero from the level of gate traps);
//   every blocking target gets a share of its fair limit (LevelRules.h: what two guns can
//   shoot before the runner reaches it) that rises from 0.5 to 0.8 over the levels, 0.9 on
//   boss levels, less a random tenth or so. A target whose share would be too small to be
//   worth a number is left out; a wall stays only where it asks at most 0.9 of its limit.
//   Blocking targets stand at the end of a run-up kept clear in their lane, in the lane
//   where what stands before them takes least of their fire.
// - The last 16 units before the finish line carry only open boxes.
// - UI switches: the capacity offer on every third level from 4, the infinite-cube offer on
//   every third level from 5, the rate-us panel on levels 6, 15, 30 and 45.
#include <filesystem>
#include <string>

#include "Content/Scenes/LevelData.h"

namespace levelgen {

inline constexpr int kFirstGeneratedLevel = 4;
inline constexpr int kLastGeneratedLevel = 55;

struct UiSwitches {
  bool isOpenCapacityOffer = false;
  bool isOpenInfiniteCubeOffer = false;
  bool isOpenRateUsPanel = false;
};

struct GeneratedLevel {
  int level = 0;
  UiSwitches ui;
  TrackLayout track;
};

bool IsBossLevel(int level);
UiSwitches UiFor(int level);
GeneratedLevel Generate(int level);

// The level file's text, laid out like the hand-made ones: one track piece per line.
std::string LevelFileText(const GeneratedLevel& level);
// Writes level_NN.json for every generated level into `folder`; false (with a line on
// stderr) when a level breaks a rule or a file cannot be written.
bool WriteLevels(const std::filesystem::path& folder);

}  // namespace levelgen

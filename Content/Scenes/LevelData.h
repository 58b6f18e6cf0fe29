#pragma once
// What differs between level scenes, read from the level's data file in the content
// directory (Levels/level_NN.json). Each kind of scene content reads its own member.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// One piece of the runner track: what stands where, with which numbers and flags.
struct TrackPiece {
  enum class Kind { CubeBox, Obstacle, Man, GreenRay, RedRay, BulletShooter, Gate };

  Kind kind = Kind::CubeBox;
  // Across the track (0 is the middle) and along it, from the runner's start.
  float x = 0.f;
  float z = 0.f;
  // An obstacle's or a man's number, a gate's value, as a fraction of the run's own limit.
  float ratio = 1.f;
  // The box (own or held) gives a cube of a level drawn from the merge field's highest.
  bool certainLevel = false;
  float certainLevelRatio = 0.f;
  // A box under a shell that must be shot open, at this fraction of the shell's strength.
  bool closed = false;
  float closingRatio = 1.f;
  bool moving = false;
  // An obstacle or a man holds a box.
  bool hasCube = false;
  int gateType = 0;
  bool wall = false;
};

struct TrackLayout {
  static constexpr float kDefaultFinishZ = 40.f;
  // The runner's start leaves this much track before the first piece may stand.
  static constexpr float kStartRoom = 6.f;
  // Room before the finish line that no piece takes.
  static constexpr float kFinishRoom = 8.f;
  static constexpr float kHalfWidth = 4.f;
  static constexpr std::size_t kMaxPieces = 256;

  float finishZ = kDefaultFinishZ;
  std::vector<TrackPiece> pieces;

  // The "track" member of a level file; what is missing keeps its default, a piece that
  // cannot stand on the track is left out with an error line.
  static TrackLayout Parse(const nlohmann::json& track);
};

struct LevelData {
  int buildIndex = 0;
  std::string name;
  TrackLayout track;
  // The whole document, for the members that the scene's sections read.
  nlohmann::json document;

  static std::filesystem::path ContentDirectory();
  static std::filesystem::path PathFor(int buildIndex);
  // Nullopt (with an error line) when the file is missing, unreadable or not for this index.
  static std::optional<LevelData> Load(int buildIndex);
};

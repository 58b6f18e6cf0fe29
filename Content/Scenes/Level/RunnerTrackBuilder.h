#pragma once
// The runner area of a level scene: its root (inactive until the runner section), the floor,
// the runner with its body, trigger, limits, gun points and camera points, the track pieces
// of the level file, the finish line and, after it, the final section.
struct LevelData;
struct LevelSceneParts;
struct TrackPiece;
namespace engine {
class GameObject;
class Transform;
}

class RunnerTrackBuilder {
 public:
  // The finish line stands this far before the final section's first row.
  static constexpr float kRoomAfterFinish = 4.f;

  static void Build(LevelSceneParts& parts, const LevelData& data);
  // One piece of the level file, copied from its template under `parent`; the copy.
  static engine::GameObject* PlacePiece(const TrackPiece& piece, engine::Transform& parent);
};

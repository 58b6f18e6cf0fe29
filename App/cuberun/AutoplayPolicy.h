#pragma once
// The autoplay bot: looks at the running level once per frame and answers the input events a
// player would make next (the same events a replay feeds), never calling into the game. It
// shoots the stack for merges (rainbow cubes onto its best cube), answers the offer panels by
// a fixed rule, lays its best cubes on the upgrade fields, starts and steers the run, leaves a
// won level, and counts the levels it won.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "App/cuberun/AutoplayChoices.h"
#include "App/cuberun/InputScript.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

class CubeSpawner;
class GameManager;
class Gate;
class GeneralControl;
class Man;
class Obstacle;

namespace cuberun {

// The published viewport points of the game's controls, by name (Content/Layout/controls.json).
using ControlPoints = std::map<std::string, engine::Vector2, std::less<>>;

class AutoplayPolicy {
 public:
  // One won level, from its scene's first frame to the next level's.
  struct LevelResult {
    int scene = 0;
    int levelNumber = 0;
    double seconds = 0;
    int highestCubeLevel = 0;
    // The run ended on the best reward past the last row, not on a row's reward.
    bool bestReward = false;
  };

  // Nullopt (and `error`) when the file is missing or not an object of [x, y] points.
  static std::optional<ControlPoints> LoadControls(const std::filesystem::path& file, std::string* error);

  explicit AutoplayPolicy(ControlPoints controls);

  // Appends to `out` the events that take effect in frame `frame` (run next), after the
  // previous frame has run `gameSeconds` of game time in all.
  void Frame(std::int64_t frame, double gameSeconds, std::vector<InputEvent>& out);

  // A level not won in this much game time is a bot that is stuck (or a level that cannot be
  // won): it gives up rather than run forever.
  static constexpr double kGiveUpSeconds = 300.0;

  // Won levels whose next scene has been reached.
  int levelsDone() const { return static_cast<int>(results_.size()); }
  const std::vector<LevelResult>& results() const { return results_; }
  // The current level went kGiveUpSeconds without a win (an error line said so).
  bool gaveUp() const { return gaveUp_; }

 private:
  void TrackLevel(double gameSeconds);
  // The next gesture, from what the scene shows now.
  void Decide(std::int64_t frame);
  void ResetLevel();
  // Presses the button of an open offer panel; true while any panel asks for attention.
  bool AnswerPanels(std::int64_t frame);
  void Shoot(GeneralControl& control, std::int64_t frame);
  void Upgrade(GeneralControl& control, std::int64_t frame);
  void StartRun(GeneralControl& control, std::int64_t frame);
  void Steer(GeneralControl& control, std::int64_t frame);
  void CollectTrack();
  void FillTargets(float runnerZ);

  void Tap(std::int64_t frame, engine::Vector2 at);
  void Carry(std::int64_t frame, engine::Vector2 from, engine::Vector2 to, int steps);
  void Push(std::int64_t frame, engine::PointerPhase phase, engine::Vector2 at);
  // A named control's point; nullopt when controls.json does not publish it.
  std::optional<engine::Vector2> Point(std::string_view name) const;
  void Release(std::int64_t frame);

  ControlPoints controls_;
  // Events to come, each stamped with the frame it is due in.
  std::vector<InputEvent> pending_;
  std::size_t nextPending_ = 0;
  std::int64_t waitUntil_ = 0;
  // The pointer as the game last saw it.
  bool down_ = false;
  engine::Vector2 pointer_{0.5f, 0.5f};

  // The level being played.
  engine::Ref<GameManager> level_;
  double levelStart_ = 0;
  bool won_ = false;
  bool gaveUp_ = false;
  LevelResult pendingResult_;
  std::vector<LevelResult> results_;
  // The section last seen and the frame it was first seen in (-1: none yet this level).
  int section_ = -1;
  std::int64_t sectionFrame_ = -1;
  int fieldAttempts_ = 0;
  // Per offer control (OfferControls order): the frame its button was first seen usable.
  std::vector<std::int64_t> panelSeen_;
  // Per offer control: pressed, and its button not seen gone since.
  std::vector<bool> panelPressed_;

  std::vector<engine::Ref<CubeSpawner>> boxes_;
  std::vector<engine::Ref<Gate>> gates_;
  std::vector<engine::Ref<Obstacle>> obstacles_;
  std::vector<engine::Ref<Man>> men_;
  std::vector<TrackTarget> targets_;
  std::vector<FieldCube> field_;
};

}  // namespace cuberun

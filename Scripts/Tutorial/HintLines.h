#pragma once
// The hint lines of the first levels: one short line on the screen for what the player has
// to do next (shoot, merge, lay cubes, steer). Each leaves for good, in this level and every
// later one, once the player has done its action; it watches the scene instead of being told.
#include <optional>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Object.h"
#include "Engine/UI/RectTransform.h"

namespace engine {
class Text;
}
class Cube;
class GeneralControl;

class HintLines : public engine::Behaviour {
 public:
  enum class Hint { Shoot = 0, Merge = 1, LayCubes = 2, Steer = 3 };
  static constexpr int kHintCount = 4;
  static constexpr int kLastHintLevel = 3;

  static const char* Line(Hint hint);

  // The backing of the line, shown while a line is; its text.
  engine::Ref<engine::GameObject> hintPanel;
  engine::Ref<engine::Text> hintText;
  // Where the backing lies: high on the screen, or low for the run, whose targets come from
  // the top of the screen.
  engine::RectLayout topLayout;
  engine::RectLayout bottomLayout;
  // Bit per Hint of the actions done (saved).
  int doneHints = 0;

  HintLines() = default;
  HintLines(const HintLines&) = default;
  ~HintLines() override = default;

  bool IsDone(Hint hint) const { return (doneHints & Bit(hint)) != 0; }

  void Start() override;
  void LateUpdate() override;

 private:
  static int Bit(Hint hint) { return 1 << static_cast<int>(hint); }
  // Marks the actions the player has done since the last frame.
  void ObserveActions(const GeneralControl& control);
  // What the current section asks of the player that he has not done yet.
  std::optional<Hint> HintFor(const GeneralControl& control) const;
  void Show(std::optional<Hint> hint);

  // The cube last held at the launch point: once it lies in the merge field, it was shot.
  engine::Ref<Cube> lastHeld_;
  std::optional<Hint> shown_;
};

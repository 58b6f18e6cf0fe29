#pragma once
// The final section after the finish line: the section that builds its rows when the runner
// section begins, the floor under them, the best reward at the far end, the high-score sign
// and the camera point that shows the broken row at the end of the run.
#include "Engine/Core/Math.h"

struct LevelSceneParts;
class RunObject;

class FinalSectionBuilder {
 public:
  // Enough floor for the longest section: the default variant's rows with every chest of
  // the list between them, and the best reward.
  static constexpr float kFloorLength = 580.f;
  static constexpr float kFloorWidth = 16.f;

  // Under the runner root, with the section's origin at `origin`.
  static void Build(LevelSceneParts& parts, RunObject& runner, engine::Vector3 origin);
};

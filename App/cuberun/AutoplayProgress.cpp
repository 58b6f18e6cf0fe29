/*
 * Decides when a long run prints a progress line and formats it, remembering the last count
 * printed so that the closing line is not a repeat.
 */
#include "App/cuberun/AutoplayProgress.h"

#include <cstdio>

namespace cuberun {

std::optional<std::string> AutoplayProgress::Update(int levels, double wallSeconds, double gameSeconds) {
  if (levels < printed_ + kEveryLevels) return std::nullopt;
  // Rounds down to a whole step, so a jump to 23 stores 20 and the next line is due at 30, not 33.
  printed_ = levels - levels % kEveryLevels;
  last_ = levels;
  return Line(levels, wallSeconds, gameSeconds);
}

std::optional<std::string> AutoplayProgress::Finish(int levels, double wallSeconds, double gameSeconds) const {
  if (levels == last_) return std::nullopt;
  return Line(levels, wallSeconds, gameSeconds);
}

std::string AutoplayProgress::Line(int levels, double wallSeconds, double gameSeconds) {
  const double wall = wallSeconds > 1e-9 ? wallSeconds : 1e-9;
  char line[160];
  std::snprintf(line, sizeof line, "autoplay: %d level%s done, %.2f levels/s, %.0fx real time", levels,
                levels == 1 ? "" : "s", levels / wall, gameSeconds / wall);
  return line;
}

}  // namespace cuberun

#pragma once
// The progress line of a long headless autoplay run on a terminal: every few won levels,
// how many are done and how fast they go, so a soak of hundreds of levels shows it is alive.
#include <optional>
#include <string>

namespace cuberun {

class AutoplayProgress {
 public:
  static constexpr int kEveryLevels = 10;

  // The line to print now that `levels` are done after `wallSeconds` of real time and
  // `gameSeconds` of game time, or nullopt when no new step of kEveryLevels was reached.
  std::optional<std::string> Update(int levels, double wallSeconds, double gameSeconds);
  // The closing line of the run, unless the last line already told the same.
  std::optional<std::string> Finish(int levels, double wallSeconds, double gameSeconds) const;
  static std::string Line(int levels, double wallSeconds, double gameSeconds);

 private:
  int printed_ = 0;
  int last_ = 0;  // the count of the last line printed
};

}  // namespace cuberun

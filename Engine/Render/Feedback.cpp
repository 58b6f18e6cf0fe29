/*
 * Logs plays of named effects: Play appends to a capped history and raises the per-name and total
 * counts, while IsPlaying judges from the newest entry and the stop flag.
 */
#include "Engine/Render/Feedback.h"

#include "Engine/Core/Time.h"

namespace engine {

void Feedback::Play(std::string_view name) {
  if (!isActiveAndEnabled()) return;
  // Dropping the oldest entry leaves the counts alone, so they can exceed the history's length.
  if (plays_.size() >= kHistory) plays_.erase(plays_.begin());
  plays_.push_back({std::string(name), Time::frameCount(), Time::time()});
  auto it = counts_.find(name);
  if (it != counts_.end()) {
    ++it->second;
  } else {
    counts_.emplace(std::string(name), 1);
  }
  ++total_;
  stopped_ = false;
}

int Feedback::PlayCount(std::string_view name) const {
  auto it = counts_.find(name);
  return it != counts_.end() ? it->second : 0;
}

bool Feedback::IsPlaying() const {
  return !stopped_ && !plays_.empty() && Time::time() - plays_.back().time < duration;
}

}  // namespace engine

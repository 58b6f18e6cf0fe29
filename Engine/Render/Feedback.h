#pragma once
// A screen-feedback effect player (lens-distortion pulse, shakes): plays named effects and
// records every play with its frame, for the front-end to show and for tests to read.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Behaviour.h"

namespace engine {

class Feedback : public Behaviour {
 public:
  bool TakesFrameHooks() const override { return false; }
  struct Record {
    std::string name;
    std::int64_t frame = 0;
    float time = 0.f;  // scaled game time of the play
  };

  std::string feedbackName = "Feedback";  // what PlayFeedbacks plays
  float duration = 0.3f;                  // how long the front-end shows one play
  float intensity = 1.f;

  Feedback() = default;
  explicit Feedback(std::string name) : feedbackName(std::move(name)) {}
  // A copy keeps the settings; its history starts empty.
  Feedback(const Feedback& other)
      : Behaviour(other),
        feedbackName(other.feedbackName),
        duration(other.duration),
        intensity(other.intensity) {}

  // Ignored while the behaviour is not active and enabled (as a disabled player would).
  void Play(std::string_view name);
  void PlayFeedbacks() { Play(feedbackName); }
  void StopFeedbacks() { stopped_ = true; }

  int PlayCount(std::string_view name) const;
  int totalPlayCount() const { return total_; }
  // The most recent plays, oldest first (at most kHistory).
  const std::vector<Record>& plays() const { return plays_; }
  // A play is on screen for `duration` seconds unless stopped.
  bool IsPlaying() const;

  static constexpr std::size_t kHistory = 64;

 private:
  std::vector<Record> plays_;
  std::map<std::string, int, std::less<>> counts_;
  int total_ = 0;
  bool stopped_ = false;
};

}  // namespace engine

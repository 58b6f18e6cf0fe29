#pragma once
// The parameters and requested state of an animated model. Animation playback is the
// front-end's; the game sets flags and triggers and tests read them back.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Behaviour.h"

namespace engine {

class Animator : public Behaviour {
 public:
  bool TakesFrameHooks() const override { return false; }
  float speed = 1.f;
  std::string controller;  // the animation set's name, for the front-end

  Animator() = default;
  Animator(const Animator&) = default;

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;  // false when never set
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  // A trigger stays set until ResetTrigger (no state machine consumes it here).
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetTrigger(std::string_view name) const;
  // How often the trigger was set since the animator was created.
  int TriggerCount(std::string_view name) const;

  // Jumps to the state from its start.
  void Play(std::string_view stateName);
  const std::string& currentState() const { return state_; }
  int playCount() const { return playCount_; }

  const std::map<std::string, bool, std::less<>>& bools() const { return bools_; }

 private:
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, int, std::less<>> triggerCounts_;
  std::map<std::string, bool, std::less<>> triggers_;
  std::string state_;
  int playCount_ = 0;
};

}  // namespace engine

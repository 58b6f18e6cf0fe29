#pragma once
// A particle effect as data: the front-end spawns and draws the particles from these
// settings and the play clock. The clock runs on scaled game time. A non-looping system
// stops emitting after `duration` and stops playing once its last particles have died
// (duration + startLifetime), like the engine the game targets.
#include <cstdint>

#include "Engine/Core/Behaviour.h"

namespace engine {

class ParticleSystem : public Behaviour {
 public:
  bool TakesFrameHooks() const override { return false; }
  float duration = 1.f;
  bool loop = false;
  bool playOnAwake = true;  // plays whenever the object becomes active
  Color startColor = Color::white;
  float startLifetime = 1.f;
  float startSpeed = 5.f;
  float startSize = 1.f;
  float emissionRate = 10.f;  // particles per second
  int burstCount = 0;         // particles emitted at once when the system starts
  float gravityModifier = 0.f;
  int maxParticles = 1000;

  ParticleSystem() = default;
  // A copy keeps the settings; it is not playing until it plays itself.
  ParticleSystem(const ParticleSystem& other);

  // Restarts from time 0 (a playing system starts over); children too when asked.
  void Play(bool withChildren = true);
  // Stops emitting and playing at once (the front-end lets visible particles fade).
  void Stop(bool withChildren = true);
  // Removes the particles alive now (the front-end reads clearCount()).
  void Clear(bool withChildren = true);
  // Emits `count` particles now, playing or not.
  void Emit(int count);

  bool isPlaying() const;
  bool isEmitting() const;
  bool isStopped() const { return !isPlaying(); }
  // Seconds since the last Play (scaled time); 0 when not playing.
  float time() const;
  // How many times Play restarted the system (the front-end spawns a new burst each time).
  int playCount() const { return playCount_; }
  int clearCount() const { return clearCount_; }
  int emittedByRequest() const { return emitted_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  void PlaySelf();
  void StopSelf() { playing_ = false; }

  bool playing_ = false;
  double startTime_ = 0.0;
  int playCount_ = 0;
  int clearCount_ = 0;
  int emitted_ = 0;
};

}  // namespace engine

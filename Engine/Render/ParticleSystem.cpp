/*
 * Keeps a play clock and counters instead of simulating particles. PlaySelf stamps the start time,
 * and time(), isEmitting() and isPlaying() work out their answers from it on demand, so no
 * per-frame update is needed. Play, Stop and Clear act on this system alone or across the child
 * hierarchy, whereas enabling and disabling affect only this one.
 */
#include "Engine/Render/ParticleSystem.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"

namespace engine {

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Behaviour(other),
      duration(other.duration),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      startColor(other.startColor),
      startLifetime(other.startLifetime),
      startSpeed(other.startSpeed),
      startSize(other.startSize),
      emissionRate(other.emissionRate),
      burstCount(other.burstCount),
      gravityModifier(other.gravityModifier),
      maxParticles(other.maxParticles) {}

void ParticleSystem::PlaySelf() {
  playing_ = true;
  startTime_ = Time::timeAsDouble();
  ++playCount_;
}

void ParticleSystem::Play(bool withChildren) {
  if (!withChildren) {
    PlaySelf();
    return;
  }
  // This object's own system has to be in the returned list, because PlaySelf is not called
  // separately for it.
  for (ParticleSystem* ps : gameObject().GetComponentsInChildren<ParticleSystem>(true)) ps->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren) {
  if (!withChildren) {
    StopSelf();
    return;
  }
  for (ParticleSystem* ps : gameObject().GetComponentsInChildren<ParticleSystem>(true)) ps->StopSelf();
}

void ParticleSystem::Clear(bool withChildren) {
  if (!withChildren) {
    ++clearCount_;
    return;
  }
  for (ParticleSystem* ps : gameObject().GetComponentsInChildren<ParticleSystem>(true)) ++ps->clearCount_;
}

void ParticleSystem::Emit(int count) {
  if (count > 0) emitted_ += count;
}

float ParticleSystem::time() const {
  // Subtracting in double before narrowing keeps the result precise when the game clock has grown
  // large.
  return playing_ ? static_cast<float>(Time::timeAsDouble() - startTime_) : 0.f;
}

bool ParticleSystem::isPlaying() const {
  if (!playing_) return false;
  // With duration 1 and startLifetime 1, emission ends at 1 s but playing lasts until 2 s, when
  // the last particle dies. playing_ itself stays true, so time() goes on counting.
  return loop || time() < duration + startLifetime;
}

bool ParticleSystem::isEmitting() const {
  if (!playing_) return false;
  return loop || time() < duration;
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() { StopSelf(); }

}  // namespace engine

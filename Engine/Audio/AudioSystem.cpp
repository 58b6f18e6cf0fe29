/*
 * Holds one mutex-guarded queue for the whole process, which audio sources fill and a reader
 * empties by moving its contents out. The state has a single lock, taken by each public method for
 * its whole body, so the limit, the queue and the dropped count stay in step.
 */
#include "Engine/Audio/AudioSystem.h"

#include <deque>
#include <mutex>

namespace engine {
namespace {

struct State {
  std::mutex mutex;
  std::deque<AudioPlayRequest> requests;
  std::size_t limit = 4096;
  std::size_t dropped = 0;
  float masterVolume = 1.f;
};

// Built on first use, so a call made during static initialisation of another file still finds it
// ready.
State& state() {
  static State s;
  return s;
}

}  // namespace

void AudioSystem::Record(AudioPlayRequest request) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  // Applied on entry: a later change of the master volume leaves requests already queued as they
  // were.
  request.volume *= s.masterVolume;
  s.requests.push_back(std::move(request));
  while (s.requests.size() > s.limit) {
    s.requests.pop_front();
    ++s.dropped;
  }
}

std::vector<AudioPlayRequest> AudioSystem::TakePlayRequests() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  std::vector<AudioPlayRequest> out(std::make_move_iterator(s.requests.begin()),
                                    std::make_move_iterator(s.requests.end()));
  s.requests.clear();
  return out;
}

std::size_t AudioSystem::pendingCount() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.requests.size();
}

std::size_t AudioSystem::recordLimit() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.limit;
}

void AudioSystem::SetRecordLimit(std::size_t limit) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.limit = limit;
  // A lower limit takes effect at once. With 10 queued and a new limit of 4, the 6 oldest go and
  // count as dropped.
  while (s.requests.size() > s.limit) {
    s.requests.pop_front();
    ++s.dropped;
  }
}

std::size_t AudioSystem::droppedCount() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.dropped;
}

float AudioSystem::masterVolume() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.masterVolume;
}

void AudioSystem::SetMasterVolume(float volume) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.masterVolume = volume < 0.f ? 0.f : (volume > 1.f ? 1.f : volume);
}

}  // namespace engine

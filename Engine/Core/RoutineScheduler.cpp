/*
 * Keeps one record per started routine and resumes it when its wait is over. Start runs the
 * routine until it suspends; Suspend notes the wait in the record and queues an entry in the list
 * for that kind; RunList later checks the entries and calls Resume for those due. While a routine
 * runs, Stop and Fail only set flags, and Resume releases the record once control is back. List
 * entries are not removed on release: generation and serial show which ones are out of date.
 */
#include "Engine/Core/RoutineScheduler.h"

#include <algorithm>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/FrameLag.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/ObjectRegistry.h"
#include "Engine/Core/Time.h"

namespace engine {
namespace {
// Float frame times summed in double land a hair short of round numbers.
constexpr double kTimeSlack = 1e-6;

// The record holds an id rather than a pointer, so an owner that is gone resolves to null, and the
// cast of null falls through to the last line.
std::string OwnerName(ObjectId owner) {
  ObjectRegistry* reg = ObjectRegistry::Current();
  Object* o = reg ? reg->Resolve(owner) : nullptr;
  if (auto* c = dynamic_cast<Component*>(o)) return c->TypeName() + " on \"" + c->gameObject().name + "\"";
  return "a destroyed owner";
}
}  // namespace

RoutineScheduler::RoutineScheduler() : previous_(current_), records_(256) {
  for (WaitList* l : {&scaled_, &realtime_, &nextFrame_, &condition_, &endOfFrame_}) {
    l->items.reserve(256);
    l->scratch.reserve(256);
  }
  current_ = this;
}

RoutineScheduler::~RoutineScheduler() {
  // Runs while this scheduler is still current, so destructors of locals in the frames can still
  // reach it.
  StopAll();
  if (current_ == this) current_ = previous_;
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine routine) {
  if (!routine.valid() || routine.done()) return {};
  const SlotKey key = records_.Acquire();
  const std::uint32_t index = key.index;
  Record& r = records_[index];
  r.root = std::move(routine);
  r.resumeAt = r.root.handle();
  // Must be set before the first resume, because Suspend, Fail and ShouldContinue find the record
  // through it.
  r.root.handle().promise().record = index;
  r.owner = owner.id();
  // A reused slot still has its last occupant's flags; a leftover stopRequested would release the
  // new routine at its first wait.
  r.running = false;
  r.stopRequested = false;
  r.failed = false;
  r.kind = WaitKind::None;
  ++running_;
  const RoutineHandle h{index, key.generation};
  Resume(index);
  // A routine that ended before any wait has already been released, so its handle is stale and an
  // empty one is returned.
  return IsRunning(h) ? h : RoutineHandle{};
}

void RoutineScheduler::Resume(std::uint32_t index) {
  std::coroutine_handle<> at;
  {
    Record& r = records_[index];
    r.kind = WaitKind::None;
    r.running = true;
    at = r.resumeAt;
  }
  at.resume();
  // The index still names the same routine here, since Stop and StopAll do not release a record
  // marked as running.
  Record& r = records_[index];
  r.running = false;
  if (r.stopRequested || r.failed || r.root.done()) Release(index);
}

void RoutineScheduler::Release(std::uint32_t index) {
  if (!records_.IsLive(index)) return;
  Record& r = records_[index];
  r.kind = WaitKind::None;
  r.condition = nullptr;
  --running_;
  // Moved out so that the slot is already free when the frame is destroyed; a local's destructor
  // may call back into the scheduler.
  Routine dying = std::move(r.root);
  records_.Release(index);
  // The frames (and their locals) go last, when the record is consistent again.
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (!IsRunning(handle)) return;
  Record& r = records_[handle.index];
  if (r.running) {
    r.stopRequested = true;  // destroyed as soon as it suspends
  } else {
    Release(handle.index);
  }
}

void RoutineScheduler::StopAll() {
  for (std::uint32_t i = 0; i < records_.slotCount(); ++i) {
    if (!records_.IsLive(i)) continue;
    if (records_[i].running) {
      records_[i].stopRequested = true;
    } else {
      Release(i);
    }
  }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  const Record* r = records_.Find({handle.index, handle.generation});
  return r && !r->stopRequested && !r->failed;
}

RoutineScheduler::WaitList* RoutineScheduler::ListFor(WaitKind kind) {
  switch (kind) {
    case WaitKind::ScaledTime: return &scaled_;
    case WaitKind::RealTime: return &realtime_;
    case WaitKind::NextFrame: return &nextFrame_;
    case WaitKind::Condition: return &condition_;
    case WaitKind::EndOfFrame: return &endOfFrame_;
    default: return nullptr;
  }
}

void RoutineScheduler::Suspend(Routine::Handle leaf, WaitKind kind, double seconds,
                               const std::function<bool()>* condition, bool whileTrue) {
  std::uint32_t index = leaf.promise().record;
  if (!records_.IsLive(index)) return;
  Record& r = records_[index];
  // The innermost frame is what gets resumed; the outer ones continue through their continuations
  // as each inner routine ends.
  r.resumeAt = leaf;
  r.kind = kind;
  ++r.serial;
  r.frame = Time::frameCount();
  r.condition = condition;
  r.whileTrue = whileTrue;
  // A wait begun by a handler of an earlier moment (the end of the previous wait, of a
  // tween) counts from that moment.
  const FrameLag* lag = CurrentFrameLag();
  // Subtracting the lag keeps chained waits from drifting. A wait due at 2.00 but noticed at 2.03
  // has a lag of 0.03, so a following Wait(1) wakes at 2.03 - 0.03 + 1 = 3.00, not 3.03.
  if (kind == WaitKind::ScaledTime) r.wakeAt = Time::timeAsDouble() - (lag ? lag->scaled : 0.0) + seconds;
  if (kind == WaitKind::RealTime) r.wakeAt = Time::realtimeAsDouble() - (lag ? lag->unscaled : 0.0) + seconds;
  if (r.stopRequested || r.failed) return;  // released when the resume returns
  if (WaitList* list = ListFor(kind)) list->items.push_back({index, records_.KeyOf(index).generation, r.serial});
}

void RoutineScheduler::Fail(std::uint32_t record) {
  const std::string what = CurrentExceptionMessage();
  if (!records_.IsLive(record)) {
    Log::Error("Exception in a routine: " + what);
    return;
  }
  records_[record].failed = true;
  Log::Error("Exception in a routine of " + OwnerName(records_[record].owner) + ": " + what);
}

bool RoutineScheduler::ShouldContinue(std::uint32_t record) const {
  return records_.IsLive(record) && !records_[record].stopRequested && !records_[record].failed;
}

bool RoutineScheduler::Due(const Record& r) const {
  switch (r.kind) {
    // Needs no frame check: a wait begun during the end-of-frame pass lands in the refilled list
    // and is first seen by the next pass.
    case WaitKind::EndOfFrame: return true;
    case WaitKind::NextFrame: return Time::frameCount() > r.frame;
    case WaitKind::ScaledTime:
      // With wakeAt at 1.0, a clock at 0.9999999 already counts as due, which saves waiting one
      // more frame over a rounding error.
      return Time::frameCount() > r.frame && Time::timeAsDouble() + kTimeSlack >= r.wakeAt;
    case WaitKind::RealTime:
      return Time::frameCount() > r.frame && Time::realtimeAsDouble() + kTimeSlack >= r.wakeAt;
    case WaitKind::Condition: {
      // Copied first: the condition may start routines, which can move the records.
      const bool whileTrue = r.whileTrue;
      const std::function<bool()>* condition = r.condition;
      // WaitUntil is over when the condition gives true, WaitWhile when it gives false.
      return Time::frameCount() > r.frame && condition && (*condition)() != whileTrue;
    }
    default: return false;
  }
}

FrameLag RoutineScheduler::LagOf(const Record& r) {
  // How long ago, within this frame, the wait was over, in both clocks.
  const double scaledFrame = Time::deltaTime();
  const double unscaledFrame = Time::unscaledDeltaTime();
  if (r.kind == WaitKind::ScaledTime) {
    // The slack in Due can make the difference slightly negative, and a wait cannot have ended
    // before this frame began, hence the clamp to one frame.
    const double lag = std::clamp(Time::timeAsDouble() - r.wakeAt, 0.0, scaledFrame);
    // Converts by the ratio of the two frame times: a lag of 0.02 in a scaled frame of 0.05 and an
    // unscaled one of 0.1 becomes 0.04. A paused clock has a zero frame time and must not be
    // divided by.
    return {lag, scaledFrame > 0.0 ? lag * unscaledFrame / scaledFrame : 0.0};
  }
  const double lag = std::clamp(Time::realtimeAsDouble() - r.wakeAt, 0.0, unscaledFrame);
  return {unscaledFrame > 0.0 ? lag * scaledFrame / unscaledFrame : 0.0, lag};
}

void RoutineScheduler::RunList(WaitList& list) {
  list.scratch.swap(list.items);  // waits that begin now go to the next pass
  for (std::size_t i = 0; i < list.scratch.size(); ++i) {
    const Entry e = list.scratch[i];
    const Record* found = records_.Find({e.index, e.generation});
    // The generation rules out a reused slot, the serial an entry left from an earlier wait of the
    // same routine.
    if (!found || found->serial != e.serial) continue;
    const Record& r = *found;
    bool due = false;
    try {
      due = Due(r);
    } catch (...) {
      // Fail comes first because it reads the owner from the record. The routine is suspended, so
      // no Resume follows to release it.
      Fail(e.index);
      Release(e.index);
      continue;
    }
    if (due) {
      if (r.kind == WaitKind::ScaledTime || r.kind == WaitKind::RealTime) {
        // The lag has to be taken before Resume, which clears the kind and lets the routine
        // overwrite wakeAt.
        FrameLagScope scope(LagOf(r));
        Resume(e.index);
      } else {
        Resume(e.index);
      }
    } else {
      list.items.push_back(e);
    }
  }
  list.scratch.clear();
}

void RoutineScheduler::ResumeDue() {
  // A routine resumed from one list may queue itself in a later one, such as nextFrame_, within
  // this same call; the frame check in Due holds it back until the next frame.
  RunList(scaled_);
  RunList(realtime_);
  RunList(nextFrame_);
  RunList(condition_);
}

void RoutineScheduler::ResumeEndOfFrame() { RunList(endOfFrame_); }

}  // namespace engine

#pragma once
// Steps the routines of the running engine: one list per kind of wait (reused every frame,
// so a resumed wait allocates nothing), resumption in the order the waits began.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

#include "Engine/Core/FrameLag.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"
#include "Engine/Core/SlotMap.h"

namespace engine {

class Behaviour;

class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();  // destroys every routine frame without resuming it
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  static RoutineScheduler* Current() { return current_; }

  // Runs the routine at once up to its first wait. An invalid handle when it ended there.
  RoutineHandle Start(Behaviour& owner, Routine routine);
  // Destroys the routine's frames; while the routine itself runs, as soon as it suspends.
  void Stop(RoutineHandle handle);
  void StopAll();
  bool IsRunning(RoutineHandle handle) const;
  int runningCount() const { return running_; }

  // Frame step 6: scaled-time, real-time, next-frame and condition waits that are over.
  void ResumeDue();
  // Frame step 9.
  void ResumeEndOfFrame();

  // Called by the awaitables and the promise.
  void Suspend(Routine::Handle leaf, WaitKind kind, double seconds,
               const std::function<bool()>* condition, bool whileTrue);
  void Fail(std::uint32_t record);
  bool ShouldContinue(std::uint32_t record) const;

 private:
  struct Record {
    Routine root;
    std::coroutine_handle<> resumeAt;
    ObjectId owner;
    std::uint32_t serial = 0;  // bumped on every wait, so old list entries are ignored
    WaitKind kind = WaitKind::None;
    bool running = false;
    bool stopRequested = false;
    bool failed = false;
    bool whileTrue = false;
    std::int64_t frame = 0;  // the frame the wait began in
    double wakeAt = 0;
    const std::function<bool()>* condition = nullptr;
  };
  struct Entry {
    std::uint32_t index;
    std::uint32_t generation;
    std::uint32_t serial;
  };

  void Resume(std::uint32_t index);
  void Release(std::uint32_t index);
  bool Due(const Record& r) const;
  static FrameLag LagOf(const Record& r);
  // Waits of one kind, with its own spare buffer so that capacities stay with the list.
  struct WaitList {
    std::vector<Entry> items;
    std::vector<Entry> scratch;
  };
  void RunList(WaitList& list);
  WaitList* ListFor(WaitKind kind);

  static inline RoutineScheduler* current_ = nullptr;
  RoutineScheduler* previous_ = nullptr;
  SlotMap<Record> records_;
  WaitList scaled_, realtime_, nextFrame_, condition_, endOfFrame_;
  int running_ = 0;
};

}  // namespace engine

/*
 * Runs jobs on a single thread that sleeps until the queue has work or a stop is asked for. Post
 * queues a job with its completion; after the job has run, the completion moves to a second queue,
 * which RunCompletions empties on its caller's thread. One mutex guards both queues and the flags,
 * and it is released while jobs and completions run, so these may call Post themselves.
 */
#include "Nimbo/Tools/Utils/BackgroundWorker.h"

#include <exception>

#include "Engine/Log/Log.h"

namespace Nimbo {

BackgroundWorker& BackgroundWorker::Shared() {
  static BackgroundWorker worker;
  return worker;
}

BackgroundWorker::BackgroundWorker() : _thread([this] { Loop(); }) {}

BackgroundWorker::~BackgroundWorker() {
  {
    std::lock_guard lock(_mutex);
    // Set under the lock so that the worker cannot miss it between testing its condition and going
    // to sleep.
    _stop = true;
  }
  _wake.notify_all();
  _thread.join();
}

void BackgroundWorker::Post(Job work, Job completion) {
  {
    std::lock_guard lock(_mutex);
    _jobs.emplace_back(std::move(work), std::move(completion));
  }
  _wake.notify_one();
}

void BackgroundWorker::Loop() {
  std::unique_lock lock(_mutex);
  while (true) {
    _wake.wait(lock, [this] { return _stop || !_jobs.empty(); });
    if (_jobs.empty()) return;  // stopping with nothing left
    auto [work, completion] = std::move(_jobs.front());
    _jobs.pop_front();
    // The running job is no longer in the queue, so without this flag WaitIdle would return too
    // early.
    _busy = true;
    lock.unlock();
    try {
      if (work) work();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Background job failed: ") + e.what());
    } catch (...) {
      engine::Log::Error("Background job failed");
    }
    lock.lock();
    // Queued even when the work threw, and before idle is signalled, so RunCompletions finds it
    // once WaitIdle has returned.
    if (completion) _completions.push_back(std::move(completion));
    _busy = false;
    if (_jobs.empty()) _idle.notify_all();
  }
}

int BackgroundWorker::RunCompletions() {
  std::deque<Job> ready;
  {
    std::lock_guard lock(_mutex);
    // Completions that become ready while these run wait for the next call.
    ready.swap(_completions);
  }
  for (auto& job : ready) {
    try {
      job();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Background completion failed: ") + e.what());
    }
  }
  return static_cast<int>(ready.size());
}

void BackgroundWorker::WaitIdle() {
  std::unique_lock lock(_mutex);
  _idle.wait(lock, [this] { return _jobs.empty() && !_busy; });
}

}  // namespace Nimbo

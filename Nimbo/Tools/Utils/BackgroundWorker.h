#pragma once
// The service layer's one worker thread: runs queued jobs in order and hands their
// completions back to the main thread, which runs them in RunCompletions.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Nimbo {

class BackgroundWorker {
 public:
  using Job = std::function<void()>;

  // The process-wide worker the thread helpers share, started on first use.
  static BackgroundWorker& Shared();

  BackgroundWorker();
  ~BackgroundWorker();  // finishes the queued jobs, then joins
  BackgroundWorker(const BackgroundWorker&) = delete;
  BackgroundWorker& operator=(const BackgroundWorker&) = delete;

  // `work` runs on the worker; `completion` later on the thread that calls RunCompletions.
  void Post(Job work, Job completion);
  // Runs the completions that are ready; answers how many ran.
  int RunCompletions();
  // Blocks until every posted job has run on the worker (tools and tests).
  void WaitIdle();

 private:
  void Loop();

  std::mutex _mutex;
  std::condition_variable _wake;
  std::condition_variable _idle;
  std::deque<std::pair<Job, Job>> _jobs;
  std::deque<Job> _completions;
  bool _busy = false;
  bool _stop = false;
  std::thread _thread;  // last: starts after the state above exists
};

}  // namespace Nimbo

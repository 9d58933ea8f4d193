// TAPIAccess: the job runner. Jobs (the import, category views, searches,
// the suggestion index) run on a pool of worker threads, at most five at once,
// in submission order; a finished job's OnDone handler runs on the main
// thread through the MainThreadDispatcher while its worker waits. The runner
// counts outstanding jobs from Submit until their handler has run, so the
// main window can refuse to close and the search box can refuse a new search
// while work is under way.
//
// Submit, PendingJobs, WorkerThreads, WaitForWorkerThreads: any thread.
// Shutdown and the destructor: the main thread.
//
// Shutting down: queued jobs are dropped without running (their job objects
// are freed, their handlers never called), the workers are told to stop, and
// the runner waits for the jobs that are running. Each of those wants its
// completion run on the main thread, which is the thread waiting here, so
// the owner must keep the dispatcher served meanwhile: Shutdown(pump) calls
// pump on the main thread until every running job has completed (with
// QueueDispatcher: [&] { dispatcher.ProcessOne(); }). Without a pump (and in
// the destructor, unless Shutdown ran before) a running job that finishes
// afterwards is freed on its worker without its handler; one that was already
// waiting for the main thread can only be released by the dispatcher, so
// destroying the runner without a pump while PendingJobs() is not 0 is the
// owner's error (the main window does not close while jobs are pending).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "jobs/api_worker_thread_job.h"
#include "jobs/custom_data_obj.h"
#include "jobs/main_thread_dispatcher.h"

namespace av {

class TAPIAccess {
 public:
  static constexpr int kMaxThreads = 5;
  // Threads beyond the one kept alive end after idling this long.
  static constexpr std::chrono::milliseconds kDefaultIdleTime{2000};

  // Told on the main thread when an OnDone handler threw; the job counts as
  // finished all the same. Without one, such exceptions are dropped: the
  // handler owns the display of its errors, and the runner has no one else
  // to tell.
  using HandlerErrorSink =
      std::function<void(const std::string& job_name, std::exception_ptr error)>;

  // dispatcher must outlive the runner. max_threads below 1 counts as 1.
  explicit TAPIAccess(MainThreadDispatcher& dispatcher,
                      std::chrono::milliseconds idle_time = kDefaultIdleTime,
                      int max_threads = kMaxThreads);
  ~TAPIAccess();
  TAPIAccess(const TAPIAccess&) = delete;
  TAPIAccess& operator=(const TAPIAccess&) = delete;

  // Counts the job and queues it; a worker runs it when one is free. The
  // job's inputs and OnDone must be filled in. After Shutdown has begun the
  // job is freed at once without running or counting.
  void Submit(std::unique_ptr<TCustomDataObj> job, std::string job_name);

  // Jobs submitted whose OnDone handler has not yet run (or that were not
  // yet dropped).
  int PendingJobs() const { return pending_.load(); }

  // Main thread, before the first Submit.
  void SetHandlerErrorSink(HandlerErrorSink sink) { handler_error_sink_ = std::move(sink); }

  // Drops the queue, stops the workers and waits for the running jobs as
  // described at the top; afterwards every worker thread has ended. Called
  // again, it does nothing.
  void Shutdown(const std::function<void()>& pump = {});

  // Worker threads alive now; for diagnostics and tests.
  int WorkerThreads() const;
  // Waits until exactly count worker threads are alive; false after timeout.
  bool WaitForWorkerThreads(int count, std::chrono::milliseconds timeout);

 private:
  void WorkerLoop();
  void RunItem(TAPIWorkerThreadJob& item);
  void JobFinished(const std::string& job_name, std::exception_ptr handler_error);
  // Joins the threads that ended for idling; mutex_ not held.
  void JoinRetired();

  MainThreadDispatcher& dispatcher_;
  const std::chrono::milliseconds idle_time_;
  const std::size_t max_threads_;
  HandlerErrorSink handler_error_sink_;
  std::atomic<int> pending_{0};

  mutable std::mutex mutex_;
  std::condition_variable work_;             // a job was queued, or stopping
  std::condition_variable threads_changed_;  // a thread started or ended
  std::deque<std::unique_ptr<TAPIWorkerThreadJob>> queue_;
  // The live workers by id; a worker that ends for idling moves its own
  // handle to retired_, to be joined by the next caller.
  std::unordered_map<std::thread::id, std::thread> threads_;
  std::vector<std::thread> retired_;
  std::size_t idle_ = 0;   // workers waiting for a job
  bool stopping_ = false;  // Shutdown has begun
  bool abandon_ = false;   // completions are dropped, not dispatched
  bool shut_down_ = false;
};

}  // namespace av

// The hand-over from worker threads to the main thread. A finished job's
// completion handler must run on the main thread (it takes over the job's
// result and touches windows), while the worker that ran the job waits. The
// window toolkit implements MainThreadDispatcher with its event loop;
// QueueDispatcher is the plain implementation for the command-line tool and
// the tests, whose main thread runs the queued functions in a loop of its own.
//
// RunOnMainThreadAndWait: any thread. QueueDispatcher's ProcessOne,
// ProcessUntil: the main thread only (the thread that created it). Wake: any
// thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace av {

class MainThreadDispatcher {
 public:
  virtual ~MainThreadDispatcher();
  // Runs fn on the main thread and returns when it has run (called from
  // worker threads). Called on the main thread itself, it runs fn at once.
  virtual void RunOnMainThreadAndWait(std::function<void()> fn) = 0;
};

class QueueDispatcher : public MainThreadDispatcher {
 public:
  // The constructing thread is the main thread. The dispatcher must outlive
  // every thread that may call RunOnMainThreadAndWait.
  QueueDispatcher();
  ~QueueDispatcher() override;
  QueueDispatcher(const QueueDispatcher&) = delete;
  QueueDispatcher& operator=(const QueueDispatcher&) = delete;

  // Queues fn and blocks until the main thread has run it. An exception fn
  // throws is caught on the main thread (which carries on) and rethrown here,
  // in the waiting thread, so neither thread is left hanging.
  void RunOnMainThreadAndWait(std::function<void()> fn) override;

  // Runs the oldest queued function, waiting up to timeout for one to arrive
  // (or without limit). Answers whether one ran.
  bool ProcessOne(std::chrono::milliseconds timeout);
  bool ProcessOne();
  // Runs queued functions as they arrive until done() answers true. done is
  // asked on the main thread before the first wait, after each function and
  // after each Wake; another thread that changes what done looks at must call
  // Wake, since nothing here polls.
  void ProcessUntil(const std::function<bool()>& done);
  // Makes ProcessUntil ask its done() again.
  void Wake();

 private:
  struct Call {
    std::function<void()> fn;
    bool finished = false;
    std::exception_ptr error;
  };

  // Runs the front call; lock is held on entry and on return.
  void RunFront(std::unique_lock<std::mutex>& lock);

  const std::thread::id main_thread_;
  std::mutex mutex_;
  std::condition_variable queued_;    // a call arrived, or Wake
  std::condition_variable finished_;  // a call has run
  std::deque<Call*> calls_;           // each owned by its waiting thread
  std::uint64_t wakes_ = 0;
};

}  // namespace av

/*
 * Hands functions from worker threads to the main thread: each worker queues a pointer to a Call
 * on its own stack and sleeps on finished_; the main thread pops calls in ProcessOne or
 * ProcessUntil, runs each unlocked, stores any exception in the Call and wakes the waiters, and
 * the worker rethrows it.
 */
#include "jobs/main_thread_dispatcher.h"

#include <utility>

namespace av {

MainThreadDispatcher::~MainThreadDispatcher() = default;

QueueDispatcher::QueueDispatcher() : main_thread_(std::this_thread::get_id()) {}

QueueDispatcher::~QueueDispatcher() = default;

void QueueDispatcher::RunOnMainThreadAndWait(std::function<void()> fn) {
  if (std::this_thread::get_id() == main_thread_) {
    // Waiting for ourselves would never end.
    fn();
    return;
  }
  Call call;
  call.fn = std::move(fn);
  std::unique_lock lock(mutex_);
  calls_.push_back(&call);
  queued_.notify_one();
  // The Call lives in this stack frame, so the wait ends only once RunFront has set finished under
  // the lock and no longer touches it.
  finished_.wait(lock, [&call] { return call.finished; });
  if (call.error) std::rethrow_exception(call.error);
}

void QueueDispatcher::RunFront(std::unique_lock<std::mutex>& lock) {
  Call* call = calls_.front();
  calls_.pop_front();
  // Released while fn runs, so other workers can queue their calls and Wake can proceed meanwhile.
  lock.unlock();
  std::exception_ptr error;
  try {
    call->fn();
  } catch (...) {
    error = std::current_exception();
  }
  lock.lock();
  call->error = std::move(error);
  call->finished = true;
  // Every waiter checks its own call; few threads ever wait at once.
  finished_.notify_all();
}

bool QueueDispatcher::ProcessOne(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!queued_.wait_for(lock, timeout, [this] { return !calls_.empty(); })) return false;
  RunFront(lock);
  return true;
}

bool QueueDispatcher::ProcessOne() {
  std::unique_lock lock(mutex_);
  queued_.wait(lock, [this] { return !calls_.empty(); });
  RunFront(lock);
  return true;
}

void QueueDispatcher::ProcessUntil(const std::function<bool()>& done) {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Taken before done() is asked, so a Wake in between is not lost.
    const std::uint64_t wakes = wakes_;
    lock.unlock();
    if (done()) return;
    lock.lock();
    queued_.wait(lock, [&] { return !calls_.empty() || wakes_ != wakes; });
    if (!calls_.empty()) RunFront(lock);
  }
}

void QueueDispatcher::Wake() {
  std::lock_guard lock(mutex_);
  ++wakes_;
  queued_.notify_all();
}

}  // namespace av

#include "jobs/api_access.h"

#include <algorithm>
#include <utility>

namespace av {

TAPIAccess::TAPIAccess(MainThreadDispatcher& dispatcher, std::chrono::milliseconds idle_time,
                       int max_threads)
    : dispatcher_(dispatcher),
      idle_time_(idle_time),
      max_threads_(static_cast<std::size_t>(std::max(max_threads, 1))) {}

TAPIAccess::~TAPIAccess() {
  Shutdown();
}

void TAPIAccess::Submit(std::unique_ptr<TCustomDataObj> job, std::string job_name) {
  auto item = std::make_unique<TAPIWorkerThreadJob>(
      std::move(job), std::move(job_name),
      [this](const std::string& name, std::exception_ptr error) {
        JobFinished(name, std::move(error));
      });
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;  // item, and the job with it, freed on leaving
    pending_.fetch_add(1);
    queue_.push_back(std::move(item));
    // Workers that already wait take the queued jobs; a new thread only when
    // there are fewer of them than jobs waiting.
    if (idle_ < queue_.size() && threads_.size() < max_threads_) {
      std::thread thread(&TAPIAccess::WorkerLoop, this);
      const std::thread::id id = thread.get_id();
      threads_.emplace(id, std::move(thread));
      threads_changed_.notify_all();
    } else {
      work_.notify_one();
    }
  }
  JoinRetired();
}

void TAPIAccess::WorkerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_) return;
    if (queue_.empty()) {
      auto has_work = [this] { return stopping_ || !queue_.empty(); };
      ++idle_;
      // The last thread stays anyway, so it needs no wake-ups while idle.
      bool woken = true;
      if (threads_.size() > 1) {
        woken = work_.wait_for(lock, idle_time_, has_work);
      } else {
        work_.wait(lock, has_work);
      }
      --idle_;
      if (!woken && !stopping_ && threads_.size() > 1) {
        // One thread stays; the others end when there is nothing to do.
        auto self = threads_.extract(std::this_thread::get_id());
        retired_.push_back(std::move(self.mapped()));
        threads_changed_.notify_all();
        return;
      }
      continue;
    }
    std::unique_ptr<TAPIWorkerThreadJob> item = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    RunItem(*item);
    item.reset();
    lock.lock();
  }
}

void TAPIAccess::RunItem(TAPIWorkerThreadJob& item) {
  item.ProcessJob();
  bool abandon;
  {
    std::lock_guard lock(mutex_);
    abandon = abandon_;
  }
  if (!abandon) {
    try {
      dispatcher_.RunOnMainThreadAndWait([&item] { item.Complete(); });
    } catch (...) {
      // Complete itself does not throw; a dispatcher that failed to run it
      // is handled below.
    }
  }
  // Without a completion the job still has to go and be counted off.
  item.Drop();
}

void TAPIAccess::JobFinished(const std::string& job_name, std::exception_ptr handler_error) {
  if (handler_error && handler_error_sink_) {
    try {
      handler_error_sink_(job_name, std::move(handler_error));
    } catch (...) {
      // The count below must go down whatever the sink does.
    }
  }
  pending_.fetch_sub(1);
}

void TAPIAccess::Shutdown(const std::function<void()>& pump) {
  std::deque<std::unique_ptr<TAPIWorkerThreadJob>> dropped;
  {
    std::lock_guard lock(mutex_);
    if (shut_down_) return;
    shut_down_ = true;
    stopping_ = true;
    abandon_ = !pump;
    dropped.swap(queue_);
    work_.notify_all();
  }
  for (auto& item : dropped) item->Drop();
  dropped.clear();

  // Each running job ends with one completion through the dispatcher, which
  // the pump runs here; the count falls to 0 with the last of them.
  if (pump) {
    while (pending_.load() > 0) pump();
  }

  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, thread] : threads_) threads.push_back(std::move(thread));
    threads_.clear();
    for (auto& thread : retired_) threads.push_back(std::move(thread));
    retired_.clear();
    threads_changed_.notify_all();
  }
  for (auto& thread : threads) thread.join();
}

int TAPIAccess::WorkerThreads() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(threads_.size());
}

bool TAPIAccess::WaitForWorkerThreads(int count, std::chrono::milliseconds timeout) {
  bool reached;
  {
    std::unique_lock lock(mutex_);
    reached = threads_changed_.wait_for(
        lock, timeout, [&] { return threads_.size() == static_cast<std::size_t>(count); });
  }
  JoinRetired();
  return reached;
}

void TAPIAccess::JoinRetired() {
  std::vector<std::thread> retired;
  {
    std::lock_guard lock(mutex_);
    retired.swap(retired_);
  }
  for (auto& thread : retired) thread.join();
}

}  // namespace av
